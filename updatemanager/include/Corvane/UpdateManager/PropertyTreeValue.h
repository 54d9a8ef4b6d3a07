#pragma once

#include <boost/property_tree/ptree_fwd.hpp>

#include <memory>

namespace Corvane {

// A property tree held by value in a type whose header only declares the
// tree (ptree_fwd.hpp): only the files that read or write it need it in full.
// Copies copy the tree; a moved-from holder still holds a tree, never none.
// Not shared between threads.
class PropertyTreeValue
{
public:
    PropertyTreeValue();
    PropertyTreeValue(const boost::property_tree::ptree& inTree);
    PropertyTreeValue(const PropertyTreeValue& inOther);
    PropertyTreeValue(PropertyTreeValue&& inOther);
    PropertyTreeValue& operator=(const PropertyTreeValue& inOther);
    PropertyTreeValue& operator=(PropertyTreeValue&& inOther) noexcept;
    ~PropertyTreeValue();

    boost::property_tree::ptree& operator*() { return *mTree; }
    const boost::property_tree::ptree& operator*() const { return *mTree; }
    boost::property_tree::ptree* operator->() { return mTree.get(); }
    const boost::property_tree::ptree* operator->() const { return mTree.get(); }

private:
    std::unique_ptr<boost::property_tree::ptree> mTree;
};

} // namespace Corvane
