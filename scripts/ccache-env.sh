# Sourced by the build scripts: ccache settings shared by every build folder.
# JUCE stamps build times into its objects; without this ccache never hits.
export CCACHE_SLOPPINESS=time_macros
# Paths relative to the checkout and no build folder in the hash, so a fresh
# clone (or another work tree, or another build folder) hits the same entries.
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
# The RelWithDebInfo flags of build/ and of the sanitizer builds: line tables
# only, which is all a stack needs and much quicker to build than -g.
export UPDATER_RELWITHDEBINFO_FLAGS="-O2 -g1 -DNDEBUG"
# The Release flags of the Windows build: -O2 as on Linux (-O3 makes the
# objects bigger and slower to build, for nothing an updater needs).
export UPDATER_RELEASE_FLAGS="-O2 -DNDEBUG"
