#!/usr/bin/env bash
# Checks that the documents an administrator reads agree with the program:
# the README's key table and the help page's settings list name the same
# Quorin.ini keys, each a key the configuration reader knows; and every
# example server list (README, help page, shipped Quorin.ini files) uses
# commas only inside one redundant triad of three servers, since lmutil
# reads servers joined by commas as one triad.
#   docs_test.sh SOURCE_DIR
set -u
src=$1
status=0

fail() { echo "not so: $*"; status=1; }

readme_keys=$(sed -n 's/^| `\([A-Za-z]*:\)` |.*/\1/p' "$src/README.md" | sort)
help_keys=$(grep -o '<li><b>[A-Za-z]*:</b>' "$src/data/Quorin_Help.htm" |
             sed 's/<li><b>//; s/<\/b>//' | sort)
known_keys=$(grep -o 'has("[A-Za-z]*:")' "$src/config/config.cc" | sed 's/has("//; s/")//' | sort)

[ -n "$readme_keys" ] || fail "the README has no key table"
if [ "$readme_keys" != "$help_keys" ]; then
  fail "README and help page name different keys:"
  diff <(echo "$readme_keys") <(echo "$help_keys") | sed -n 's/^</    README only: /p; s/^>/    help page only: /p'
fi
for key in $readme_keys; do
  grep -qxF "$key" <<<"$known_keys" || fail "the documented key $key is not read by config/config.cc"
done

# Every "Servers:" example: a group with a comma must hold three servers.
for file in "$src/README.md" "$src/data/Quorin_Help.htm" "$src"/packaging/*/Quorin.ini; do
  grep -o 'Servers: *[0-9][^ <`]*' "$file" | sed 's/Servers: *//' | tr ';:' '\n\n' |
    while read -r group; do
      commas=$(tr -cd ',' <<<"$group" | wc -c)
      if [ "$commas" -ne 0 ] && [ "$commas" -ne 2 ]; then
        echo "not so: $(basename "$file"): '$group' joins servers with commas outside a triad"
        exit 1
      fi
    done || status=1
done

[ $status -eq 0 ] && echo "docs: README and help page agree on $(echo $readme_keys | wc -w) keys; server lists well separated"
exit $status
