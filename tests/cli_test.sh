#!/usr/bin/env bash
# Runs the command-line tool as a user would and compares its exact bytes.
set -u
cli="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect NAME EXPECTED-BYTES COMMAND...: stdout must be exactly the bytes.
expect() {
  local name="$1" expected="$2"
  shift 2
  printf "$expected" >"$work/expected"
  "$@" >"$work/actual" 2>"$work/stderr"
  if ! cmp -s "$work/expected" "$work/actual"; then
    echo "FAIL $name"
    printf '  expected: %q\n  actual:   %q\n' "$(cat -A "$work/expected")" "$(cat -A "$work/actual")"
    failures=$((failures + 1))
  fi
}

# expect_error NAME COMMAND...: exit status 2 and exactly one line on stderr.
expect_error() {
  local name="$1"
  shift
  "$@" >/dev/null 2>"$work/stderr"
  local status=$?
  if [ "$status" -ne 2 ] || [ "$(wc -l <"$work/stderr")" -ne 1 ]; then
    echo "FAIL $name: status $status, stderr:"
    cat "$work/stderr"
    failures=$((failures + 1))
  fi
}

printf 'if(above(a,0), b=1; c=2, d=3)' >"$work/if.txt"
expect "exec" 'if(above(a,0),exec2(assign(b,1),assign(c,2)),assign(d,3));\r\n' \
  "$cli" translate "$work/if.txt"
expect "plus" 'if(above(a,0),assign(b,1)+\r\n assign(c,2),assign(d,3));\r\n' \
  "$cli" translate --mode plus "$work/if.txt"
expect "assign" 'if(above(a;\r\n,0;\r\n);\r\n,assign(b,1);\r\nassign(c,2);\r\n,assign(d,3);\r\n);\r\n;\r\n' \
  "$cli" translate --mode assign "$work/if.txt"
expect "linear" 'if(above(a,0), b=1; c=2, d=3);\r\n;\r\n' \
  "$cli" translate --mode linear "$work/if.txt"

# Standard input, LF line ends becoming CR LF, and --raw keeping them.
printf 'x = (1\n' >"$work/lf.txt"
expect "stdin, LF to CR LF" 'BRACKETS(1)->;\r\n\r\nx = (1\r\n;<-BRACKETS;\r\n' \
  "$cli" translate - <"$work/lf.txt"
expect "stdin, raw" 'BRACKETS(1)->;\r\n\r\nx = (1\n;<-BRACKETS;\r\n' \
  "$cli" translate --raw <"$work/lf.txt"

# Global code of two instances, in the order given, and the first level as one expression.
printf 'a=1' >"$work/g1.txt"
printf 'b=2' >"$work/g2.txt"
expect "globals" 'exec3(assign(a,1),assign(b,2),assign(c,3));\r\n' \
  "$cli" translate --transfirst --global "$work/g1.txt" --global "$work/g2.txt" - <<<'c=3'

# A leading //$notrans leaves the text as it is.
printf '//$notrans\nx=1' >"$work/notrans.txt"
expect "notrans" '//$notrans\r\nx=1' "$cli" translate "$work/notrans.txt"

# -o writes the file and nothing to standard output.
expect "output file" '' "$cli" translate -o "$work/out.txt" "$work/if.txt"
expect "output file content" 'if(above(a,0),exec2(assign(b,1),assign(c,2)),assign(d,3));\r\n' \
  cat "$work/out.txt"

expect_error "unreadable file" "$cli" translate "$work/missing.txt"
expect_error "unreadable global" "$cli" translate --global "$work/missing.txt" "$work/if.txt"
expect_error "unknown option" "$cli" translate --frobnicate "$work/if.txt"
expect_error "bad mode" "$cli" translate --mode fast "$work/if.txt"
expect_error "unwritable output" "$cli" translate -o "$work/no/such/dir/out.txt" "$work/if.txt"

"$cli" --help >/dev/null || { echo "FAIL --help"; failures=$((failures + 1)); }
[ "$("$cli" --version)" = "quorvane 1.25.00" ] || { echo "FAIL --version"; failures=$((failures + 1)); }

if [ "$failures" -ne 0 ]; then
  echo "$failures CLI check(s) failed"
  exit 1
fi
echo "CLI checks passed"
