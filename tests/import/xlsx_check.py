"""Reads a workbook of brimport --xlsx back with openpyxl and compares it with the CSV
(read by Python's csv module) and the comments it was made from.

xlsx_check.py TABLE.csv COMMENTS|- WORKBOOK.xlsx; exit 0 when every cell agrees and the
sheets hold nothing beyond them."""
import csv
import sys

import openpyxl

table, comments, workbook = sys.argv[1:4]
wb = openpyxl.load_workbook(workbook)
problems = []
grades = wb["Grades"]
if grades.freeze_panes != "A2":
    problems.append(f"frozen at {grades.freeze_panes}")
with open(table, newline="", encoding="utf-8") as f:
    rows = list(csv.reader(f))
text_columns = {"Last name", "First name", "Class", "Major", "Grade", "L/W"}
heading = rows[0]
width = max(len(row) for row in rows)
if (grades.max_row, grades.max_column) != (len(rows), width):
    problems.append(f"Grades is {grades.max_row} x {grades.max_column} for a table of {len(rows)} x {width}")
for r, row in enumerate(rows, start=1):
    for c, want in enumerate(row, start=1):
        cell = grades.cell(row=r, column=c)
        if cell.data_type == "f":
            problems.append(f"{cell.coordinate} is a formula")
        if want == "":
            if cell.value is not None:
                problems.append(f"{cell.coordinate}: {cell.value!r} for an empty cell")
            continue
        if want[:1] == "'" and want[1:2] in ("=", "+", "-", "@"):
            want = want[1:]  # the CSV's guard; a string cell needs none
        numeric = r > 1 and c > 1 and heading[c - 1] not in text_columns
        if numeric and isinstance(cell.value, (int, float)):
            if abs(cell.value - float(want)) > 1e-9:
                problems.append(f"{cell.coordinate}: {cell.value} for {want}")
        elif numeric:
            problems.append(f"{cell.coordinate}: {cell.value!r} is no number ({want})")
        elif cell.data_type != "s" or cell.value != want:
            problems.append(f"{cell.coordinate}: {cell.value!r} ({cell.data_type}) for {want!r}")
if comments == "-":
    if "Comments" in wb.sheetnames:
        problems.append("a Comments sheet with no comments")
else:
    with open(comments, encoding="utf-8") as f:
        lines = f.read().split("\n")[:-1]
    sheet = wb["Comments"]
    if (sheet.max_row, sheet.max_column) != (len(lines), 1):
        problems.append(f"Comments is {sheet.max_row} x {sheet.max_column} for {len(lines)} lines")
    for i, line in enumerate(lines, start=1):
        cell = sheet.cell(row=i, column=1)
        if (cell.value or "") != line or (line and cell.data_type != "s"):
            problems.append(f"comment {i}: {cell.value!r} for {line!r}")
for p in problems:
    print(p)
sys.exit(1 if problems else 0)
