#!/bin/sh
# Runs one Windows test under wine on a tree holding symbolic links made on
# the Unix side, which no Windows program can make, and checks afterwards,
# from the Unix side too, that what the links point to is whole.
#   unix_link_tree.sh SUITE_TESTS_EXE GTEST_FILTER
set -u
dir=$(mktemp -d) || exit 1
mkdir -p "$dir/tree/sub" "$dir/outside/odir" || exit 1
echo keep > "$dir/outside/precious"
echo inner > "$dir/outside/odir/inner"
echo plain > "$dir/tree/plain"
ln -s "$dir/outside/precious" "$dir/tree/flink"
ln -s "$dir/outside/odir" "$dir/tree/sub/dlink"
UNIX_LINK_TREE="Z:$dir" wine "$1" --gtest_filter="$2"
status=$?
if [ "$(cat "$dir/outside/precious" 2>/dev/null)" != keep ] ||
   [ "$(cat "$dir/outside/odir/inner" 2>/dev/null)" != inner ]; then
  echo "a file outside the tree was deleted or changed" >&2
  status=1
fi
rm -rf "$dir"
exit $status
