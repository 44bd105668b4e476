#!/usr/bin/env python3
"""Runs a validator on an installed file and fails on its errors and its
warnings, or reports the check as skipped (exit status 77) when the validator
is not installed.

    run_validator.py TOOL [ARGUMENTS...] FILE
"""
import re
import shutil
import subprocess
import sys

tool = shutil.which(sys.argv[1])
if tool is None:
    print(f"{sys.argv[1]} not found: not checked")
    sys.exit(77)
result = subprocess.run([tool] + sys.argv[2:], capture_output=True, text=True, timeout=30)
report = result.stdout + result.stderr
print(report, end="")
# desktop-file-validate ends with status 0 after warnings; they count here.
complaints = re.search(r"\b(error|warning):", report, re.IGNORECASE)
sys.exit(1 if result.returncode != 0 or complaints else 0)
