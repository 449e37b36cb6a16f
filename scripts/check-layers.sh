#!/usr/bin/env bash
# Fails on an #include that points up the layers, naming the file and the line.
#   app -> view -> transfer -> settings -> platform, survey and geo beside transfer
# A layer includes its own headers and those of the layers below it. Transfer and
# settings sit side by side: transfer may include the settings record
# (settings/comm_settings.h) and nothing else of settings; settings includes nothing of
# transfer. Survey sits beside them too and includes neither. Geo (coordinate systems, GIS
# files) sits beside survey and may include survey; nothing of its rank includes geo. No layer includes from tools/, tests/, bench/ or fuzz/, which themselves may
# include anything.
# Usage: check-layers.sh [ROOT]   (default: this checkout)
set -euo pipefail
root=$(cd "${1:-$(dirname "$0")/..}" && pwd)
cd "$root"

sources() {
  if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git ls-files --cached --others --exclude-standard -- app geo platform settings survey transfer view |
      grep -E '\.(cpp|h)$' || true
  else
    find app geo platform settings survey transfer view -name '*.cpp' -o -name '*.h' 2>/dev/null | sort
  fi
}

mapfile -t files < <(sources)
if [[ ${#files[@]} -eq 0 ]]; then
  echo "check-layers: no sources found under $root" >&2
  exit 1
fi

awk '
  function rank(layer) {
    if (layer == "platform") return 1
    if (layer == "settings" || layer == "transfer" || layer == "survey" || layer == "geo") return 2
    if (layer == "view") return 3
    if (layer == "app") return 4
    if (layer ~ /^(tools|tests|bench|fuzz)$/) return 9
    return 0  # not ours: the system, Qt
  }
  # A path with "." and ".." taken out.
  function normalise(path,    parts, n, i, out, k, result) {
    n = split(path, parts, "/")
    k = 0
    for (i = 1; i <= n; i++) {
      if (parts[i] == "" || parts[i] == ".") continue
      if (parts[i] == "..") { if (k > 0) k--; continue }
      out[++k] = parts[i]
    }
    result = ""
    for (i = 1; i <= k; i++) result = result (i > 1 ? "/" : "") out[i]
    return result
  }
  function exists(path,    line, status) {
    status = (getline line < path)
    if (status >= 0) close(path)
    return status >= 0
  }
  FNR == 1 {
    from = FILENAME; sub(/\/.*/, "", from)
    dir = FILENAME; sub(/\/[^\/]*$/, "", dir)
  }
  /^[ \t]*#[ \t]*include[ \t]*["<]/ {
    included = $0
    sub(/^[ \t]*#[ \t]*include[ \t]*["<]/, "", included)
    sub(/[">].*$/, "", included)
    # A quoted name is looked up beside the including file first, as the compiler does.
    target = normalise(included)
    if ($0 ~ /include[ \t]*"/ && exists(dir "/" included)) target = normalise(dir "/" included)
    if (target !~ /\//) next
    to = target; sub(/\/.*/, "", to)
    if (rank(to) == 0 || to == from) next
    if (from == "transfer" && target == "settings/comm_settings.h") next
    if (from == "geo" && to == "survey") next
    if (rank(to) >= rank(from)) {
      printf "%s:%d: %s/ may not include %s (layers: app -> view -> transfer/survey/geo -> settings -> platform)\n", \
             FILENAME, FNR, from, target > "/dev/stderr"
      bad++
    }
  }
  END {
    if (bad) { printf "check-layers: %d include(s) against the layers\n", bad > "/dev/stderr"; exit 1 }
    printf "check-layers: %d files keep the layers\n", ARGC - 1
  }
' "${files[@]}"
