#!/usr/bin/env bash
# The EXAMPLES of brimport(1) run as written, on gradebooks this script writes: each
# brimport command line ends with exit code 0 and makes its file.
#
# man_examples.sh BIN_DIR MAN_PAGE PYTHON
set -euo pipefail
bin=$1 page=$2 python=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export PATH="$bin:$PATH" BRAX_PRINTER=
printf 'Name,Section,Essay 1,Quiz\n"Ames, Ann",Period 3,88.5,17\n"Baker, Bob",Period 4,70,\n' > grades.csv
printf 'Student,ID,SIS User ID,SIS Login ID,Section,Essay 1 (1),Current Score\n    Points Possible,,,,,100,(read only)\n"Ames, Ann",1,S1,aames,Period 3,88.5,88.5\n' > canvas.csv
"$python" -c '
import openpyxl
wb = openpyxl.Workbook(); wb.active.title = "Notes"
ws = wb.create_sheet("Grades"); ws.append(["Last name", "First name", "Test"]); ws.append(["Ames", "Ann", 7.5])
wb.save("marks.xlsx")'
ran=0
while IFS= read -r line; do
  command=$(sed -e 's/\\-/-/g' -e 's/\\(em/-/g' <<<"$line")
  case $command in *brimport*) ;; *) continue ;; esac
  bash -c "$command" 2>"$work/err" || { cat "$work/err" >&2; echo "FAIL: $command" >&2; exit 1; }
  out=$(grep -oE -- '-o [^ ]+' <<<"$command" | tail -n 1 | cut -c4-)
  [ -s "$out" ] || { echo "FAIL: $command made no $out" >&2; exit 1; }
  ran=$((ran + 1))
done < <(sed -n '/^\.EX$/,/^\.EE$/p' "$page" | grep -v '^\.E[XE]$')
[ "$ran" -ge 4 ] || { echo "FAIL: only $ran examples ran" >&2; exit 1; }
echo "brimport(1) examples: $ran ran"
