#!/bin/sh
# The AF functions and util beside node: CPU seconds of 1e5 AFParseDateEx,
# util.printd and AFNumber_Keystroke commits, and 1000 AFSimple_Calculate
# over 100 fields, each as one script job, beside node's Date.parse +
# toISOString, Number() and a sum of Number() over 100 texts. Prints
# "[ figure ]" lines with the ratios (smallest of three runs each).
#
#   bench/js_af_ratio.sh path/to/test_js_engine
set -e
BIN=${1:?usage: js_af_ratio.sh path/to/test_js_engine}
export TZ=${TZ:-Europe/Berlin} LC_ALL=C.UTF-8
"$BIN" --gtest_also_run_disabled_tests --gtest_filter='Calculate.DISABLED_Bench' | grep '^\[ figure \]'
