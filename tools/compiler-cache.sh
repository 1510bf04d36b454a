# The compiler cache's settings, read (sourced) by every script that builds, so that each build
# can use what another put in the cache. Kept outside the clone, in the user's cache folder.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The builds share a precompiled header; the cache can only reuse what was built with one when it
# may ignore the header's build time, the headers' file times (a fresh clone's are new) and the
# compiler's own predefined macros.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
# Depend mode: on a miss the compiler's own dependency list (-MD, which every Ninja build passes)
# names the headers, so the preprocessor does not run a second time beside each compile; a cold
# build takes about a quarter less compiler time. A build without -MD falls back to the usual mode.
export CCACHE_DEPEND="${CCACHE_DEPEND:-true}"
