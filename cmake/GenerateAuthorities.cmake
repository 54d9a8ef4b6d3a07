# Turns a PEM bundle into a C++ source that holds one string per certificate,
# so the program carries its trusted authorities with it.
# Usage: cmake -DBUNDLE=... -DOUTPUT=... -P GenerateAuthorities.cmake
file(READ "${BUNDLE}" bundle)
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----[^-]+-----END CERTIFICATE-----" certificates "${bundle}")
list(LENGTH certificates count)
if(count EQUAL 0)
  message(FATAL_ERROR "No certificate found in ${BUNDLE}")
endif()

set(body "")
foreach(certificate IN LISTS certificates)
  string(APPEND body "    R\"PEM(${certificate}\n)PEM\",\n")
endforeach()

file(WRITE "${OUTPUT}.tmp"
"// Generated from ${BUNDLE}; do not edit.
#include \"common/BuiltInAuthorities.h\"

namespace Corvane::Poco {

const std::vector<std::string>& BuiltInAuthorities()
{
    static const std::vector<std::string> sAuthorities{
${body}    };
    return sAuthorities;
}

} // namespace Corvane::Poco
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
