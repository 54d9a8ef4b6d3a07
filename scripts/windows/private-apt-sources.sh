#!/usr/bin/env bash
# Prints one-line deb-src entries for every enabled deb entry of the machine's
# apt configuration (sources.list, *.list and deb822 *.sources), so source
# packages come from the same suites the installed packages came from.
# Reads the configuration only; writes nothing.
set -euo pipefail

etc=${APT_ETC:-/etc/apt}

one_line_entries() {
  local file
  for file in "$etc/sources.list" "$etc"/sources.list.d/*.list; do
    [ -f "$file" ] || continue
    sed -n -E 's/^[[:space:]]*deb[[:space:]]+/deb-src /p' "$file"
  done
}

deb822_entries() {
  local file
  for file in "$etc"/sources.list.d/*.sources; do
    [ -f "$file" ] || continue
    awk '
      function flush() {
        if (types ~ /(^| )deb( |$)/ && tolower(enabled) != "no" && uris != "") {
          opts = signed != "" ? "[signed-by=" signed "] " : ""
          n = split(uris, u, " "); m = split(suites, s, " ")
          for (i = 1; i <= n; i++) for (j = 1; j <= m; j++)
            print "deb-src " opts u[i] " " s[j] " " components
        }
        types = uris = suites = components = signed = enabled = ""
      }
      /^[[:space:]]*#/ { next }
      /^[[:space:]]*$/ { flush(); next }
      {
        key = tolower($1); sub(/:$/, "", key); $1 = ""; sub(/^ +/, "")
        if (key == "types") types = $0
        else if (key == "uris") uris = $0
        else if (key == "suites") suites = $0
        else if (key == "components") components = $0
        else if (key == "signed-by") signed = $0
        else if (key == "enabled") enabled = $0
      }
      END { flush() }' "$file"
  done
}

one_line_entries
deb822_entries
