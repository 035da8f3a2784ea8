#!/usr/bin/env bash
# Runs the command-line tool as a user would and compares its exact bytes.
set -u
cli=$(realpath "$1")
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

# expect_run NAME STATUS STDOUT STDERR COMMAND...: the exit status and the
# exact bytes on both streams (printf formats, so \r and \n may be written).
expect_run() {
  local name="$1" status="$2" out="$3" err="$4"
  shift 4
  printf "$out" >"$work/expected_out"
  printf "$err" >"$work/expected_err"
  "$@" >"$work/actual" 2>"$work/stderr"
  local got=$?
  if [ "$got" -ne "$status" ] || ! cmp -s "$work/expected_out" "$work/actual" ||
    ! cmp -s "$work/expected_err" "$work/stderr"; then
    echo "FAIL $name: status $got (expected $status)"
    printf '  stdout: %q\n  stderr: %q\n' "$(cat -A "$work/actual")" "$(cat -A "$work/stderr")"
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

# Standard input, LF line ends becoming CR LF (also when the only one is
# the first byte), and --raw keeping them.
printf 'x = (1\n' >"$work/lf.txt"
expect "stdin, LF to CR LF" 'BRACKETS(1)->;\r\n\r\nx = (1\r\n;<-BRACKETS;\r\n' \
  "$cli" translate - <"$work/lf.txt"
printf '\nx = (1' >"$work/first-lf.txt"
expect "stdin, first byte LF" 'BRACKETS(1)->;\r\n\r\n\r\nx = (1;<-BRACKETS;\r\n' \
  "$cli" translate - <"$work/first-lf.txt"
expect "stdin, raw" 'BRACKETS(1)->;\r\n\r\nx = (1\n;<-BRACKETS;\r\n' \
  "$cli" translate --raw <"$work/lf.txt"

# //$notrans hands back what the host is given: every bare LF as CR LF, a
# lone CR kept, nothing after a zero byte; --lf then turns CR LF into LF.
printf '//$notrans\n\na\r\nb\n\r\nc\rd\n' >"$work/ends.txt"
printf '//$notrans\nx\0y\n' >"$work/zero.txt"
expect "host line ends" '//$notrans\r\n\r\na\r\nb\r\n\r\nc\rd\r\n' "$cli" translate "$work/ends.txt"
expect "zero byte" '//$notrans\r\nx' "$cli" translate "$work/zero.txt"
expect "--lf" '//$notrans\n\na\nb\n\nc\rd\n' "$cli" translate --lf "$work/ends.txt"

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

# From here on, files are named as a user in their directory types them, as
# the diagnostics and messages show them.
cd "$work"

# Diagnostics: code that translates to nothing is a warning with a hint;
# -w, -Wno-NAME and -Werror select and grade it. The translation is written
# whatever they say.
printf '// a comment alone draws nothing, a directive alone does\n#define K 3\n' >comment.txt
empty='comment.txt:1:1: %s: the code translates to nothing [-W%s]\ncomment.txt:1:1: note: comments, directives and comment codes all vanish; a statement is missing\n'
warned=$(printf "$empty" warning empty-translation)
promoted=$(printf "$empty" error error=empty-translation)
expect_run "warning" 0 ';\r\n' "$warned\n" "$cli" translate comment.txt
expect_run "-w" 0 ';\r\n' '' "$cli" translate -w comment.txt
expect_run "-Wno-NAME" 0 ';\r\n' '' "$cli" translate comment.txt -Wno-empty-translation
expect_run "-Werror" 1 ';\r\n' "$promoted\n" "$cli" translate -Werror comment.txt
expect_run "-w beats -Werror" 0 ';\r\n' '' "$cli" translate -Werror -w comment.txt
expect_run "stdin is <stdin>" 0 ';\r\n' "${warned//comment.txt/<stdin>}\n" \
  "$cli" translate <comment.txt
expect_error "unknown warning name" "$cli" translate -Wno-empty-translations comment.txt
grep -q "translation-failed" "$work/stderr" ||
  { echo "FAIL unknown warning name: the valid names are not listed"; failures=$((failures + 1)); }

# -Werror=NAME and -Wno-error=NAME as in GCC: the one for a kind beats
# -Werror whatever the order, the later of two for the same kind counts;
# -Wall is accepted, every warning being on already.
printf 'x = 1, y = 2;\n#define K 3\n' >two.txt
comma='two.txt:1:6: %s: this "," outside parentheses ends no statement: the translator reads the statements around it as one [-W%s]\ntwo.txt:1:6: note: end each statement with ";"\n'
expect_run "-Werror=NAME" 1 '' "$(printf "$comma" error error=comma-statement)\n" \
  "$cli" check -Werror=comma-statement -Wno-empty-translation two.txt
expect_run "-Wno-error=NAME beats -Werror" 0 '' "$(printf "$comma" warning comma-statement)\n" \
  "$cli" check -Wno-error=comma-statement -Werror -Wall -Wno-empty-translation two.txt
expect_run "the later option counts" 0 '' "$(printf "$comma" warning comma-statement)\n" \
  "$cli" check -Werror=comma-statement -Wno-error=comma-statement -Wno-empty-translation two.txt
expect_error "unknown name in -Werror=" "$cli" check -Werror=comma two.txt

# translate -o never writes over its input, by whatever path it is named.
cp if.txt self.txt
mkdir -p sub
expect_error "-o the input" "$cli" translate -o self.txt self.txt
expect_error "-o the input by another path" "$cli" translate -o sub/../self.txt ./self.txt
ln -f self.txt linked.txt
expect_error "-o a hard link to the input" "$cli" translate -o linked.txt self.txt
cmp -s if.txt self.txt || { echo "FAIL -o the input: the input changed"; failures=$((failures + 1)); }

# An error (27 rules, each doubling the text past its bound) is never silenced.
for _ in $(seq 27); do printf '#define Q QQ\n'; done >hostile.txt
printf 'x=Q;\n' >>hostile.txt
failed='hostile.txt:1:1: error: the translation passed its bounds and became "error: translation failed" [-Wtranslation-failed]\nhostile.txt:1:1: note: the code, its rules or its #include files ask for far more text or work than any preset needs\n'
expect_run "errors are never silenced" 1 'error: translation failed' "$failed" \
  "$cli" translate -w -Wno-translation-failed hostile.txt

# However many a file draws, 100 of a kind are printed and a note counts the
# rest; code in a message cannot write a line of its own.
for _ in $(seq 130); do printf 'a==1;\n'; done >many.txt
"$cli" check many.txt 2>"$work/stderr"
[ "$(wc -l <"$work/stderr")" -eq 201 ] &&
  [ "$(tail -n 1 "$work/stderr")" = "many.txt:100:2: note: 30 more like this, not shown [-Woperator-assignment]" ] ||
  { echo "FAIL many diagnostics: $(wc -l <"$work/stderr") lines, last: $(tail -n 1 "$work/stderr")"; failures=$((failures + 1)); }
printf '//$nimbrell_mode=\033[2J\a\r\nx=1;' >escape.txt
expect_run "control bytes escaped" 0 '' \
  "escape.txt:1:1: warning: '\\\\x1b[2J\\\\x07' is no value of nimbrell_mode (linear, assign, exec or plus); the comment does nothing [-Wcomment-code]\nescape.txt:1:1: note: the value is everything after \"=\" to the line end, exactly\n" \
  "$cli" check escape.txt

# check: only the diagnostics, file after file, with the worst status; a file
# it cannot read is reported and the others are checked still.
expect_run "check, clean" 0 '' '' "$cli" check if.txt
expect_run "check, several" 1 '' "$warned\n$failed" "$cli" check comment.txt if.txt hostile.txt
expect_run "check, -Werror" 1 '' "$promoted\n" "$cli" check -Werror if.txt comment.txt
expect_run "check, unreadable" 2 '' \
  "quorvane: cannot read 'gone.txt': No such file or directory\n$warned\n" \
  "$cli" check gone.txt comment.txt
expect_error "check writes no translation" "$cli" check -o out.txt if.txt

# --lf for a terminal, "-o -" for standard output.
expect "--lf, plus" 'if(above(a,0),assign(b,1)+\n assign(c,2),assign(d,3));\n' \
  "$cli" translate --lf --mode plus if.txt
expect "-o -" 'if(above(a,0),exec2(assign(b,1),assign(c,2)),assign(d,3));\r\n' \
  "$cli" translate -o - if.txt

# #include as on the host's file system: case and trailing dots ignored.
mkdir -p lib
printf 'y=2;' >lib/util.txt
printf '#include UTIL.TXT.\r\nx=1;' >include.txt
expect "#include ignoring case" 'y=2;\r\nx=1;\r\n' "$cli" translate --library-dir lib include.txt

# The tool's own failures: one line with the system's reason, exit 2.
chmod 755 "$work"
printf 'x=1;' >locked.txt
chmod 000 locked.txt
as_user=()
[ "$(id -u)" -eq 0 ] && as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
expect_run "unreadable" 2 '' "quorvane: cannot read 'locked.txt': Permission denied\n" \
  "${as_user[@]}" "$cli" translate locked.txt
expect_run "directory" 2 '' "quorvane: cannot read 'lib': Is a directory\n" "$cli" translate lib
expect_run "missing" 2 '' "quorvane: cannot read 'gone.txt': No such file or directory\n" \
  "$cli" translate gone.txt
expect_run "missing library directory" 2 '' \
  "quorvane: cannot use library directory 'nolib': No such file or directory\n" \
  "$cli" translate --library-dir nolib if.txt
expect_run "unknown command" 2 '' \
  "quorvane: unknown command 'transalte'; the commands are translate, check and help\n" \
  "$cli" transalte if.txt
expect_error "two files to translate" "$cli" translate if.txt comment.txt
expect_error "no command" "$cli"

# Help: the same text through "help [COMMAND]" and "[COMMAND] --help"; FILE
# once in the usage; every mode and comment code explained.
for command in "" translate check; do
  "$cli" help $command >help.txt && "$cli" $command --help >dash_help.txt &&
    cmp -s help.txt dash_help.txt ||
    { echo "FAIL help $command"; failures=$((failures + 1)); }
done
"$cli" help translate >help.txt
[ "$(head -1 help.txt)" = "Usage: quorvane translate [options] [FILE]" ] ||
  { echo "FAIL help: usage line"; failures=$((failures + 1)); }
for word in exec plus assign linear '//$nimbrell_mode=linear|assign|exec|plus' \
  '//$nimbrell_transfirst=1|on|yes|0|no|off' '//$nimbrell_filtercomments=' \
  '//$nimbrell_replacement=SOURCE->REPLACEMENT' '//$nimbrell_replacement_casesens=' \
  '//$nimbrell_replacement_cstyle=' '//$nimbrell_replacement_pattern=' '//$doautoclipboard' \
  '//$notrans'; do
  grep -qF -- "$word" help.txt || { echo "FAIL help: no $word"; failures=$((failures + 1)); }
done
expect "translate --version" 'quorvane 1.25.00\n' "$cli" translate --version

if [ "$failures" -ne 0 ]; then
  echo "$failures CLI check(s) failed"
  exit 1
fi
echo "CLI checks passed"
