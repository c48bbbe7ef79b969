#!/usr/bin/env bash
# Fails when a layer's library refers to something its layer never uses, naming the layer, what it
# reached, and each object file with the symbols it wants from there; touches STAMP when it holds.
#   tools/check-layer.sh NM LAYER LIBRARY STAMP [WHAT FROM]...
# FROM is a shared library (any symbol it defines itself), or "matching:" and an extended regular
# expression for the symbol's demangled name.
set -euo pipefail
nm=$1 layer=$2 library=$3 stamp=$4
shift 4

# "object symbol" for every symbol the library's objects take from elsewhere, read once.
undefined=$("$nm" -A -u -P "$library" | sed -e 's/^[^[]*\[\([^]]*\)\]: /\1 /' -e 's/ [Uw] *$//')
demangled=""

failed=0
while [ $# -ge 2 ]; do
  what=$1 from=$2
  shift 2
  case "$from" in
    matching:*)
      [ -n "$demangled" ] || demangled=$(c++filt <<<"$undefined")
      found=$(awk -v pattern="${from#matching:}" '{ object = $1; sub(/^[^ ]+ /, "") } $0 ~ pattern { print object ": " $0 }' \
                <<<"$demangled") ;;
    *)
      # Only what the library defines itself: not the templates of the C++ library that it also
      # carries, weak, for its own use.
      found=$({ "$nm" -D -P --defined-only "$from" | awk '$2 ~ /^[TDBRi]$/ { sub(/@.*/, "", $1); print $1 }'
                echo "--"; echo "$undefined"; } |
              awk '$0 == "--" { objects = 1; next } !objects { own[$0] = 1; next } ($2 in own) { print $1 ": " $2 }' |
              c++filt) ;;
  esac
  if [ -n "$found" ]; then
    echo "error: the $layer layer reaches $what, which it never uses (ARCHITECTURE.md, Layers):" >&2
    echo "$found" | sort -u | sed 's/^/  /' >&2
    failed=1
  fi
done
if [ $# -ne 0 ]; then
  echo "error: $0: \"$1\" is named without a library or a pattern to look in" >&2
  exit 2
fi
[ "$failed" -eq 0 ] || exit 1
touch "$stamp"
