#!/bin/sh
# Stands in for the browser that winebrowser starts: notes each address it
# is handed, one a line, beside itself.
printf '%s\n' "$*" >> "$(dirname "$0")/opened.log"
