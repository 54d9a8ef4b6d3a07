#pragma once

#include "Corvane/UpdateManager/LocalProductInfo.h"
#include "Corvane/UpdateManager/ProductKey.h"

#include <boost/property_tree/ptree_fwd.hpp>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Corvane::UpdateManager {

class VersionFinderSet;

// Reads the scanner definition file: which products may be installed here,
// how each is named and by which rules its installed version is found.
// Then answers, for one product, what is installed now.
class Scanner
{
public:
    using FinderSetMap = std::map<ProductKey, VersionFinderSet>;

    Scanner();
    ~Scanner();

    // False when the file is missing, cannot be tested or is not JSON.
    // Throws CException for an entry that names an unknown macro.
    bool LoadDefinitionFile(const std::wstring& inPath);

    // The product's listed record with its version and uninstaller found
    // afresh; a fresh "not_installed" record for a product not listed.
    LocalProductInfo ScanProduct(const ProductKey& inKey);

    // Sorted by key; products listed twice stay twice.
    const std::vector<LocalProductInfo>& Products() const { return mProducts; }
    // Each listed product's rules (the engine's own finders).
    const FinderSetMap& FinderSets() const;
    const ProductKey& Self() const { return mSelf; }
    const std::string& DefinitionVersion() const { return mVersion; }

private:
    using Tree = boost::property_tree::ptree;

    void Clear();
    void ReadDefinition(const Tree& inDefinition);
    void ReadEntries(const Tree& inEntries);
    void ReadEntry(const Tree& inEntry);
    const Tree& MacroOf(const Tree& inEntry) const;
    std::string PlatformValue(const Tree& inEntry, const Tree& inMacro, const std::string& inKey) const;
    void AddRules(const Tree& inEntry, const Tree& inMacro, LocalProductInfo& ioRecord);
    void AddRule(const std::string& inKind, const Tree& inArgument, const LocalProductInfo& inRecord,
                 VersionFinderSet& ioSet);
    void SortProducts();

    const std::string mPlatform;
    std::vector<LocalProductInfo> mProducts;
    std::unique_ptr<FinderSetMap> mFinderSets;
    ProductKey mSelf;
    std::string mVersion;
    std::map<std::string, PropertyTreeValue> mMacros;
};

// Replaces <name>, <sku>, <product_id>, <type> and <KEY> for a key of the
// record's properties given exactly once; other tokens stay as written.
std::string ExpandProductPlaceholders(const std::string& inText, const LocalProductInfo& inRecord);

// Sets uninstallerFound and uninstallerIndex: the first listed uninstaller
// that exists, when the product is installed in a version that has one.
void SelectUninstaller(LocalProductInfo& ioRecord);

} // namespace Corvane::UpdateManager
