# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by debian-root.sh and fresh-root.sh: what this machine's apt uses.

# The first enabled "deb" source of bookworm's main in this machine's apt
# sources, one-line (.list) or deb822 (.sources).
host_mirror() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$f" ] || continue
        awk '$1 == "deb" {
                 i = 2; if ($i ~ /^\[/) { while ($i !~ /\]$/) i++; i++ }
                 uri = $i; suite = $(i + 1)
                 for (j = i + 2; j <= NF; j++) if ($j == "main" && suite == "bookworm") { print uri; exit }
             }' "$f"
    done
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] || continue
        awk 'function flush() {
                 if (!found && types ~ /(^| )deb( |$)/ && suites ~ /(^| )bookworm( |$)/ &&
                     comps ~ /(^| )main( |$)/ && enabled != "no") { split(uris, u, " "); print u[1]; found = 1; exit }
                 types = uris = suites = comps = enabled = ""
             }
             /^[ \t]*#/ { next }
             /^[ \t]*$/ { flush(); next }
             { field = tolower($1); sub(/:$/, "", field); $1 = ""; sub(/^ /, "")
               if (field == "types") types = $0; else if (field == "uris") uris = $0
               else if (field == "suites") suites = $0; else if (field == "components") comps = $0
               else if (field == "enabled") enabled = tolower($0) }
             END { flush() }' "$f"
    done
}

# The files that apt reads its sources from (others in sources.list.d,
# such as a *.disabled one, apt leaves alone).
host_source_files() {
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
        [ -f "$f" ] && echo "$f"
    done
}

# The keyrings that those sources name (signed-by= or Signed-By:) as files.
host_source_keyrings() {
    local f
    host_source_files | while read -r f; do
        sed -n -e 's/.*signed-by=\([^] ]*\).*/\1/p' -e 's/^Signed-By:[ \t]*\(\/[^ \t]*\)[ \t]*$/\1/p' "$f"
    done | sort -u | while read -r k; do [ -f "$k" ] && echo "$k"; done
}

# apt's settings that this machine's administrator wrote (proxies, mirror
# checks, index lists): /etc/apt/apt.conf and each file of apt.conf.d that
# no installed package owns. A package's own file there configures that
# package's hooks, and goes with the package.
host_apt_settings() {
    local f
    [ -f /etc/apt/apt.conf ] && echo /etc/apt/apt.conf
    for f in /etc/apt/apt.conf.d/*; do
        [ -f "$f" ] || continue
        dpkg -S "$f" >/dev/null 2>&1 || echo "$f"
    done
}
