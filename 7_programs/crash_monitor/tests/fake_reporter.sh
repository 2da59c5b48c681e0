#!/bin/sh
# Stands in for corvane_crash_reporter beside a copy of the crash monitor: records when it started
# (nanoseconds since the epoch) and its arguments, and keeps a copy of a crash information file.
# The arguments are recorded last: a test that sees them finds the rest in place.
dir=$(dirname "$0")
now=$(date +%s%N)
if [ -n "$1" ]; then
    cp "$1" "$dir/information_$now"
fi
echo "$now" >> "$dir/reporter_started"
echo "$#${1:+ $1}" >> "$dir/reporter_arguments"
