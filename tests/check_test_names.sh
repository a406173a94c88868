#!/bin/sh
# Checks that every test can be aimed at by its topic: each suite of tests/test_<topic>.cpp starts
# with the topic in CamelCase (dict_records -> DictRecords), and `ctest -R <Topic>` selects that
# program's tests and nothing else, so a topic that is part of another's name or of another
# test's name is caught here rather than by someone who ran the wrong tests.
# usage: check_test_names.sh CTEST BUILD_DIR TOPIC... [-- OTHER_TEST=Topic...]
set -eu
ctest=$1
build=$2
shift 2
cd "$build"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
status=0
fail() {
  echo "check_test_names: $*" >&2
  status=1
}
camel() { echo "$1" | sed -E 's/(^|_)([a-z])/\U\2/g'; }
# The tests ctest knows, one name a line; `ctest -N` prints "  Test  #12: Name".
selected() { "$ctest" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sort; }
selected >"$scratch/all"

others=false
for arg in "$@"; do
  if [ "$arg" = -- ]; then
    others=true
    continue
  fi
  if $others; then
    # A test that is no GoogleTest program: NAME=Topic.
    name=${arg%%=*}
    topic=${arg#*=}
    echo "$name" >"$scratch/own"
  else
    topic=$(camel "$arg")
    program=$build/test_$arg
    # --gtest_list_tests prints each suite flush left ("Suite.") and its tests indented.
    "$program" --gtest_list_tests | awk '
      /^[^ ]/ { suite = $1; next }
      { print suite $1 }' | grep -v '\.DISABLED_' | sort >"$scratch/own"
    grep -v "^$topic" "$scratch/own" | sed "s/^/  /" >"$scratch/misnamed" || true
    if [ -s "$scratch/misnamed" ]; then
      fail "tests/test_$arg.cpp has tests whose suite does not start with $topic:"
      cat "$scratch/misnamed" >&2
    fi
  fi
  selected -R "$topic" >"$scratch/matched"
  comm -13 "$scratch/own" "$scratch/matched" | sed "s/^/  /" >"$scratch/stray"
  if [ -s "$scratch/stray" ]; then
    fail "ctest -R $topic also runs tests of other topics (rename them or the topic):"
    cat "$scratch/stray" >&2
  fi
  comm -23 "$scratch/own" "$scratch/matched" | sed "s/^/  /" >"$scratch/missed"
  if [ -s "$scratch/missed" ]; then
    fail "ctest -R $topic leaves out tests of its own:"
    cat "$scratch/missed" >&2
  fi
done
exit $status
