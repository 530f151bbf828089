#!/bin/sh
# Fails when the library defines mutable data symbols (b, B, d, D in nm):
# every run's state must live in the assembler context.
lib="$1"
bad=$(nm -C --defined-only "$lib" | awk '$2 ~ /^[bBdD]$/' | grep -v -E ' (guard variable|__gcov|__odr_asan|__asan|__ubsan)' )
if [ -n "$bad" ]; then
  echo "mutable global state in the library:"
  echo "$bad"
  exit 1
fi
echo "no mutable global state"
