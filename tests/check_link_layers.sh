#!/usr/bin/env bash
# The layers' libraries, lowest first, as built archives. A library may use
# only what it or a library below it defines: a symbol it leaves undefined
# that only a higher library defines is a cycle hidden in the link, and a
# symbol two libraries both define is one function written twice.
set -euo pipefail
status=0
libs=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
defined() { nm -C --defined-only "$1" | awk '$2 ~ /^[TDBR]$/ { $1 = ""; $2 = ""; print substr($0, 3) }' | sort -u; }
undefined() { nm -C -u "$1" | awk 'NF { $1 = ""; print substr($0, 2) }' | sort -u; }
for ((i = 0; i < ${#libs[@]}; i++)); do
  defined "${libs[i]}" > "$work/def$i"
  undefined "${libs[i]}" > "$work/und$i"
done
for ((i = 0; i < ${#libs[@]}; i++)); do
  for ((j = i + 1; j < ${#libs[@]}; j++)); do
    up=$(comm -12 <(comm -23 "$work/und$i" "$work/def$i") "$work/def$j")
    if [ -n "$up" ]; then
      echo "$(basename "${libs[i]}") uses what the higher $(basename "${libs[j]}") defines:"; echo "$up" | sed 's/^/  /'
      status=1
    fi
    twice=$(comm -12 "$work/def$i" "$work/def$j")
    if [ -n "$twice" ]; then
      echo "$(basename "${libs[i]}") and $(basename "${libs[j]}") both define:"; echo "$twice" | sed 's/^/  /'
      status=1
    fi
  done
done
exit $status
