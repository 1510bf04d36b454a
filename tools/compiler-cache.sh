# The compiler cache's settings, read (sourced) by every script that builds, so that each build
# can use what another put in the cache. Kept outside the clone, in the user's cache folder.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"
# The builds share a precompiled header; the cache can only reuse what was built with one when it
# may ignore the header's build time, the headers' file times (a fresh clone's are new) and the
# compiler's own predefined macros.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros,include_file_mtime,include_file_ctime}"
