#pragma once

#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>

namespace stlutils {

// Joins the texts of [inBegin, inEnd) with inSeparator.
template <class Iterator>
std::string join(const std::string& inSeparator, Iterator inBegin, Iterator inEnd)
{
    using Category = typename std::iterator_traits<Iterator>::iterator_category;
    if constexpr (std::is_base_of_v<std::random_access_iterator_tag, Category>) {
        if (inEnd < inBegin) {
            throw std::invalid_argument("stlutils::join : end must be reachable from begin");
        }
    }
    std::string text;
    for (Iterator it = inBegin; it != inEnd; ++it) {
        if (it != inBegin) {
            text += inSeparator;
        }
        text += *it;
    }
    return text;
}

template <class Range>
std::string join(const std::string& inSeparator, const Range& inRange)
{
    return join(inSeparator, std::begin(inRange), std::end(inRange));
}

} // namespace stlutils
