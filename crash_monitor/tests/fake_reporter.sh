#!/bin/sh
# Stands in for corvane_crash_reporter beside a copy of the crash monitor: records when it started
# (nanoseconds since the epoch) and its arguments, and keeps a copy of a crash information file.
dir=$(dirname "$0")
now=$(date +%s%N)
echo "$now" >> "$dir/reporter_started"
echo "$#${1:+ $1}" >> "$dir/reporter_arguments"
if [ -n "$1" ]; then
    cp "$1" "$dir/information_$now"
fi
