/*
 * Loads a JSON definition of products and finds which version of each is installed. Loading clears
 * the old state, reads the macros before the entries that fall back on them, turns each entry into
 * a record and a set of version finders under the same key, and sorts the records. ScanProduct
 * relies on that order for its binary search, lets the finders fill in the version and then picks
 * an uninstaller. No lock is taken here, so loading and scanning one object must not overlap.
 */
#include "Corvane/UpdateManager/Scanner.h"

#include "common/CException.h"
#include "common/CLog.h"
#include "common/LogChannels.h"
#include "common/ReadJson.h"
#include "platform/FileSystem.h"
#include "platform/TextConversion.h"
#include "Corvane/UpdateManager/VersionNumber.h"
#include "updatemanager/src/scanner/ExpandFolderPlaceholders.h"
#include "updatemanager/src/scanner/JsonVersionFinder.h"
#include "updatemanager/src/scanner/RegKeyVersionFinder.h"
#include "updatemanager/src/scanner/VersionFinderSet.h"

#include <boost/property_tree/json_parser.hpp>

#include <algorithm>

namespace Corvane::UpdateManager {

namespace {

using Tree = boost::property_tree::ptree;

// Shared because MacroOf returns a reference to it and get_child takes it as a default; a
// temporary would not live long enough.
const Tree kEmptyTree;
const char* const kIdentityError = "product requires product_id (int) OR sku (string).";

ProductKey KeyOf(const LocalProductInfo& inRecord)
{
    return {inRecord.sku, inRecord.type};
}

// The order for both the sort and the binary search; the two must agree.
bool ByKey(const LocalProductInfo& inLeft, const LocalProductInfo& inRight)
{
    return KeyOf(inLeft) < KeyOf(inRight);
}

// A member of the entry, else of its macro; one that does not convert counts as missing.
template <class T>
boost::optional<T> Lookup(const Tree& inEntry, const Tree& inMacro, const std::string& inKey)
{
    if (boost::optional<T> value = inEntry.get_optional<T>(inKey)) {
        return value;
    }
    return inMacro.get_optional<T>(inKey);
}

// The node comes whole from the entry or whole from the macro; their children are not merged.
boost::optional<const Tree&> LookupNode(const Tree& inEntry, const Tree& inMacro, const std::string& inKey)
{
    if (boost::optional<const Tree&> node = inEntry.get_child_optional(inKey)) {
        return node;
    }
    return inMacro.get_child_optional(inKey);
}

// Exactly one of "product_id" (an integer) and "sku" names the product.
ProductKey ReadIdentity(const Tree& inEntry, const Tree& inMacro)
{
    const boost::optional<int> productId = Lookup<int>(inEntry, inMacro, "product_id");
    const boost::optional<std::string> sku = Lookup<std::string>(inEntry, inMacro, "sku");
    // Equal flags mean that both are missing or both are given. An entry's "sku" together with a
    // macro's "product_id" therefore counts as both and is refused.
    if (productId.has_value() == sku.has_value()) {
        throw boost::property_tree::ptree_error(kIdentityError);
    }
    // The integer becomes the sku text, so product_id 42 and sku "42" name the same product.
    return {sku ? *sku : std::to_string(*productId),
            Lookup<std::string>(inEntry, inMacro, "type").value_or(kDefaultProductType)};
}

// The macro's pairs, then the entry's: each replaces the pair of the same
// key (the macro's or an earlier one of the entry) or is appended.
Tree MergeProperties(const Tree& inEntry, const Tree& inMacro)
{
    Tree properties = inMacro.get_child("properties", kEmptyTree);
    for (const auto& [key, value] : inEntry.get_child("properties", kEmptyTree)) {
        const auto existing = properties.find(key);
        if (existing != properties.not_found()) {
            properties.to_iterator(existing)->second = value;
        } else {
            // push_back takes the key as it stands, where put would split one such as "a.b" into
            // nested nodes.
            properties.push_back({key, value});
        }
    }
    return properties;
}

std::vector<std::string> SplitUninstallers(const std::string& inText)
{
    std::vector<std::string> paths;
    std::size_t start = 0;
    while (start <= inText.size()) {
        // Without a further ';' the part runs to the end of the text. "a;;b" gives "a" and "b":
        // the empty part between them has end equal to start and is dropped, and start then
        // reaches 5, past the size of 4, which ends the loop.
        const std::size_t end = std::min(inText.find(';', start), inText.size());
        if (end > start) {
            paths.push_back(inText.substr(start, end - start));
        }
        start = end + 1;
    }
    return paths;
}

// "regkey" takes an array of two or three strings: registry value, file
// name and an optional sub-folder.
bool ReadRegKeyArgument(const Tree& inArgument, std::vector<std::wstring>& outTexts)
{
    if (inArgument.size() != 2 && inArgument.size() != 3) {
        return false;
    }
    for (const auto& [key, item] : inArgument) {
        // Items of a JSON array have empty keys, and a string has no children; objects and nested
        // values fail here.
        if (!key.empty() || !item.empty()) {
            return false;
        }
        outTexts.push_back(Platform::NarrowToWide(item.data()));
    }
    // Adds an empty sub-folder when only two texts were given, so the caller can index all three.
    outTexts.resize(3);
    return true;
}

} // namespace

bool Scanner::LoadDefinitionFile(const std::wstring& inPath)
{
    const std::string path = Platform::WideToNarrowText(inPath);
    const Platform::PathState state = Platform::GetPathState(inPath);
    if (!inPath.empty() && state == Platform::PathState::Missing) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Could not find scanner definition file: " << path);
        return false;
    }
    if (state == Platform::PathState::Error) {
        return false;
    }
    // Cleared only after the path checks: a missing file keeps the products of an earlier load,
    // while a file that does not parse leaves the scanner empty.
    Clear();
    Tree definition;
    try {
        ReadJsonFile(path, definition);
    } catch (const boost::property_tree::ptree_error& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             " Caught exception while parsing json file " << path << ": " << inError.what());
        return false;
    }
    ReadDefinition(definition);
    // True means that the file parsed as JSON; errors inside the definition are logged and do not
    // change the result.
    return true;
}

void Scanner::Clear()
{
    // Records and finder sets share their keys and are dropped together; mPlatform stays.
    mProducts.clear();
    mFinderSets->clear();
    mSelf = ProductKey();
    mVersion.clear();
    mMacros.clear();
}

void Scanner::ReadDefinition(const Tree& inDefinition)
{
    try {
        mVersion = inDefinition.get<std::string>("version", "");
        if (const auto self = inDefinition.get_child_optional("self")) {
            // No macro is available to this identity. If it is invalid, the exception skips the
            // macros and the entries.
            mSelf = ReadIdentity(*self, kEmptyTree);
        }
        for (const auto& [name, macro] : inDefinition.get_child("macros", kEmptyTree)) {
            mMacros[name] = macro;
        }
        ReadEntries(inDefinition.get_child("scanner"));
    } catch (const boost::property_tree::ptree_error& inError) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             "'scanner' node not found in scanner definition file: " << inError.what());
    }
    // Runs after a failure too, so ScanProduct finds a sorted list.
    SortProducts();
}

// Returns a reference into mMacros, valid until the macros are cleared or replaced. An entry
// without a macro gets the empty tree, so later lookups need no special case.
const Scanner::Tree& Scanner::MacroOf(const Tree& inEntry) const
{
    const std::string name = inEntry.get<std::string>("macro", "");
    if (name.empty()) {
        return kEmptyTree;
    }
    const auto macro = mMacros.find(name);
    if (macro == mMacros.end()) {
        const std::string message = "Scanner definition file: Unknown macro " + name;
        CLOG(LogChannels::kUpdateManager, LogLevels::Error, message);
        // The exception text carries this throw's line number, which callers
        // know as 180: keep the throw on that line.
        THROW_CEXCEPTION(message);
    }
    return *macro->second;
}

void Scanner::ReadEntries(const Tree& inEntries)
{
    for (const auto& [ignored, entry] : inEntries) {
        try {
            ReadEntry(entry);
        } catch (const boost::property_tree::ptree_error& inError) {
            // A ptree_error costs this entry only, and the loop goes on with the next.
            CLOG(LogChannels::kUpdateManager, LogLevels::Warning,
                 "Bad scanner definition for product '" << entry.get<std::string>("name", "")
                                                        << "': " << inError.what());
        } catch (...) {
            // An unknown macro ends the whole load; the list stays usable.
            SortProducts();
            throw;
        }
    }
}

void Scanner::ReadEntry(const Tree& inEntry)
{
    const Tree& macro = MacroOf(inEntry);
    const ProductKey key = ReadIdentity(inEntry, macro);
    LocalProductInfo record;
    record.sku = key.sku;
    record.type = key.type;
    const boost::optional<std::string> name = inEntry.get_optional<std::string>("name");
    // The name is required: when the macro has none either, get throws and the entry is skipped.
    record.name = name ? *name : macro.get<std::string>("name");
    record.get_resources = Lookup<bool>(inEntry, macro, "get_resources").value_or(true);
    record.macARM_patch_needed = Lookup<bool>(inEntry, macro, "macARM_patch_needed").value_or(false);
    // Must be set before expand is used, since product placeholders are looked up in the record,
    // including its properties.
    record.properties = MergeProperties(inEntry, macro);
    const auto expand = [&](const std::string& inKey) {
        // Folder placeholders go first; that pass leaves tokens such as <name> for the second. A
        // folder placeholder that comes out of a property value is therefore not expanded here.
        return ExpandProductPlaceholders(ExpandFolderPlaceholders(PlatformValue(inEntry, macro, inKey)), record);
    };
    record.uninstaller = SplitUninstallers(expand("uninstaller"));
    record.uninstaller_min_version = expand("uninstaller_min_version");
    record.prefs_path = expand("prefs_path");
    // Judges by the record's initial version; ScanProduct repeats the choice once it has looked
    // for the installed one.
    SelectUninstaller(record);
    // The reads that can throw a ptree_error come before this line, so a skipped entry leaves no
    // record behind.
    mProducts.push_back(record);
    AddRules(inEntry, macro, record);
}

// A platform object's member for this platform, when not empty; otherwise
// the node's own text, so a plain string serves every platform.
std::string Scanner::PlatformValue(const Tree& inEntry, const Tree& inMacro, const std::string& inKey) const
{
    const boost::optional<const Tree&> node = LookupNode(inEntry, inMacro, inKey);
    if (!node) {
        return {};
    }
    const std::string platformText = node->get<std::string>(mPlatform, "");
    // A JSON object has no text of its own, so one without a member for this platform gives an
    // empty result.
    return platformText.empty() ? node->data() : platformText;
}

// The platform rules, then the general ones; the entry's list, even empty,
// replaces the macro's. A key listed twice collects the rules of both.
void Scanner::AddRules(const Tree& inEntry, const Tree& inMacro, LocalProductInfo& ioRecord)
{
    const ProductKey key = KeyOf(ioRecord);
    // Creates the set even when no rule follows. A second entry with the same key adds its rules
    // to the same set.
    VersionFinderSet& set = (*mFinderSets)[key];
    for (const std::string& rulesKey : {"rules_" + mPlatform, std::string("rules")}) {
        const boost::optional<const Tree&> rules = LookupNode(inEntry, inMacro, rulesKey);
        for (const auto& [ignored, rule] : rules ? *rules : kEmptyTree) {
            // A rule is an object whose first member gives the kind and the argument, as in
            // {"file": "<pf64>/x"}. Further members are not read, and an item without children is
            // skipped.
            if (!rule.empty()) {
                AddRule(rule.front().first, rule.front().second, ioRecord, set);
            }
        }
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Info,
         set.Finders().size() << " scan rules to find (" << key.sku << "," << key.type << ")");
}

void Scanner::AddRule(const std::string& inKind, const Tree& inArgument, const LocalProductInfo& inRecord,
                      VersionFinderSet& ioSet)
{
    std::vector<std::wstring> regKey;
    if (inKind == "file") {
        // Product placeholders are expanded here and folder ones afterwards in the finder's
        // constructor, so a property value may itself contain <pf64>.
        ioSet.Add(std::make_unique<FileVersionFinder>(ExpandProductPlaceholders(inArgument.data(), inRecord)));
    } else if (inKind == "json") {
        ioSet.Add(std::make_unique<JsonVersionFinder>(ExpandProductPlaceholders(inArgument.data(), inRecord)));
    } else if (inKind == "regkey" && ReadRegKeyArgument(inArgument, regKey)) {
        // These texts are used as written, without placeholder expansion.
        ioSet.Add(std::make_unique<RegKeyVersionFinder>(regKey[0], regKey[1], regKey[2]));
    } else if (inKind == "regkey") {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning,
             "Missing a string in RegkeyVersionFinder definition in json '" << inKind << "'");
    } else {
        CLOG(LogChannels::kUpdateManager, LogLevels::Warning, "Could not add Unknown Rule '" << inKind << "'");
    }
}

void Scanner::SortProducts()
{
    // Stable, so duplicates keep the order of the file and the binary search meets the first of
    // them.
    std::stable_sort(mProducts.begin(), mProducts.end(), ByKey);
    // Sorting has put equal keys side by side. Only the first pair is reported, and duplicates
    // stay in the list.
    const auto duplicate = std::adjacent_find(mProducts.begin(), mProducts.end(),
        [](const LocalProductInfo& inLeft, const LocalProductInfo& inRight) { return KeyOf(inLeft) == KeyOf(inRight); });
    if (duplicate != mProducts.end()) {
        CLOG(LogChannels::kUpdateManager, LogLevels::Error,
             "Duplicate product in scanner file! " << "sku: " << duplicate->sku << " type: " << duplicate->type);
    }
}

// Updates the listed record and returns a copy of it. A key that is not listed gives a record with
// only the sku and type filled in.
LocalProductInfo Scanner::ScanProduct(const ProductKey& inKey)
{
    CLOG(LogChannels::kUpdateManager, LogLevels::Info, "Searching for (" << inKey.sku << ", " << inKey.type << ")");
    LocalProductInfo probe;
    probe.sku = inKey.sku;
    probe.type = inKey.type;
    const auto listed = std::lower_bound(mProducts.begin(), mProducts.end(), probe, ByKey);
    // lower_bound gives the first record not below the key, which may belong to another product.
    if (listed == mProducts.end() || KeyOf(*listed) != inKey) {
        return probe;
    }
    // Reset first, so the version of an earlier scan does not survive when no finder succeeds now.
    listed->version = kNotInstalled;
    bool exists = false;
    if (const auto set = mFinderSets->find(inKey); set != mFinderSets->end()) {
        set->second.FindVersion(listed->version, exists);
    }
    CLOG(LogChannels::kUpdateManager, LogLevels::Info,
         "Searching for " << inKey.sku << ", Found " << listed->name << "/" << listed->version);
    // Must follow the search, because the choice depends on the version just found.
    SelectUninstaller(*listed);
    return *listed;
}

// Replaces tokens with the record's own fields or its properties; unknown tokens stay as written,
// and inserted values are not expanded again.
std::string ExpandProductPlaceholders(const std::string& inText, const LocalProductInfo& inRecord)
{
    std::string text = inText;
    for (std::size_t open = text.find('<'); open != std::string::npos;) {
        const std::size_t close = text.find('>', open + 1);
        if (close == std::string::npos) {
            break;
        }
        const std::string token = text.substr(open + 1, close - open - 1);
        std::size_t next = close + 1;
        boost::optional<std::string> value;
        if (token == "name") {
            value = inRecord.name;
        } else if (token == "sku" || token == "product_id") {
            value = inRecord.sku;
        } else if (token == "type") {
            // The fixed tokens above win over properties of the same name. A property key that
            // occurs more than once is not expanded.
            value = inRecord.type;
        } else if (inRecord.properties->count(token) == 1) {
            value = inRecord.properties->find(token)->second.data();
        }
        if (value) {
            text.replace(open, next - open, *value);
            // With the name "Abc", "<name>-x" becomes "Abc-x" and the search goes on at 3, behind
            // the inserted text.
            next = open + value->size();
        }
        open = text.find('<', next);
    }
    return text;
}

void SelectUninstaller(LocalProductInfo& ioRecord)
{
    // The index is also 0 when nothing is found, so uninstallerFound must be tested before it is
    // used.
    ioRecord.uninstallerIndex = 0;
    ioRecord.uninstallerFound = false;
    // Versions are compared as numbers: 9.5 is below a minimum of 10.0, which a text comparison
    // would get wrong. An installed version that does not parse counts as 0 and so fails any
    // minimum above 0.
    if (ioRecord.uninstaller.empty() || ioRecord.version == kNotInstalled ||
        (!ioRecord.uninstaller_min_version.empty() &&
         VersionNumber(ioRecord.version) < VersionNumber(ioRecord.uninstaller_min_version))) {
        return;
    }
    // The first path that exists wins, so the order in the definition is the order of preference.
    for (std::size_t index = 0; index < ioRecord.uninstaller.size(); ++index) {
        if (Platform::PathExists(Platform::NarrowToWide(ioRecord.uninstaller[index]))) {
            ioRecord.uninstallerFound = true;
            ioRecord.uninstallerIndex = index;
            return;
        }
    }
}

// The map is created at once because the other methods dereference the pointer without a check.
Scanner::Scanner() : mPlatform(kPlatformWord), mFinderSets(std::make_unique<FinderSetMap>()) {}
Scanner::~Scanner() = default;

const Scanner::FinderSetMap& Scanner::FinderSets() const
{
    return *mFinderSets;
}

} // namespace Corvane::UpdateManager
