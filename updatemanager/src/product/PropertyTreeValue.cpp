/*
 * Gives a property tree value semantics behind a pointer: copying clones the tree, moving swaps
 * the pointers.
 */
#include "Corvane/UpdateManager/PropertyTreeValue.h"

#include <boost/property_tree/ptree.hpp>

namespace Corvane {

using boost::property_tree::ptree;

PropertyTreeValue::PropertyTreeValue() : mTree(std::make_unique<ptree>()) {}

PropertyTreeValue::PropertyTreeValue(const ptree& inTree) : mTree(std::make_unique<ptree>(inTree)) {}

PropertyTreeValue::PropertyTreeValue(const PropertyTreeValue& inOther) : PropertyTreeValue(*inOther) {}

// The empty tree made first goes to the source, so a moved-from object can still be dereferenced.
PropertyTreeValue::PropertyTreeValue(PropertyTreeValue&& inOther) : PropertyTreeValue()
{
    mTree.swap(inOther.mTree);
}

PropertyTreeValue& PropertyTreeValue::operator=(const PropertyTreeValue& inOther)
{
    *mTree = *inOther;
    return *this;
}

PropertyTreeValue& PropertyTreeValue::operator=(PropertyTreeValue&& inOther) noexcept
{
    // The source is left with this object's former tree.
    mTree.swap(inOther.mTree);
    return *this;
}

PropertyTreeValue::~PropertyTreeValue() = default;

} // namespace Corvane
