#!/usr/bin/env bash
# Links a Windows program and keeps lld's record of what went into it: the player's download
# carries the notice of every library file of others a part of which was linked (tools/package.sh,
# and its test checks it), and lld's map names an archive's members without the archive. With
# --verbose lld reports each file it reads, by the path it found, and each archive member it
# takes, by the archive's name:
#   ld.lld: Reading /usr/x86_64-w64-mingw32/lib/libmingwex.a
#   ld.lld: Loaded libmingwex.a(mingw_vfprintf.o) for __mingw_vfprintf
# The whole report is the record; its warnings and errors, and all the link's other output, go
# to the build's as ever.
#
# Usage (a program's RULE_LAUNCH_LINK): link-record.sh RECORD LINK-COMMAND...
set -euo pipefail
record=$1
shift
status=0
"$@" -Wl,--verbose 2>"$record.part" || status=$?
awk '!/^(ld\.lld: |lld-link )/ || /^ld\.lld: (error|warning):/' "$record.part" >&2
mv "$record.part" "$record"
exit $status
