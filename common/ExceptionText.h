#pragma once

#include <exception>
#include <string>

namespace Corvane {

// How an exception reads in a log line: the network library's own exceptions
// give their name and message, others their text.
std::string DescribeException(const std::exception& inException);

} // namespace Corvane
