#!/bin/sh
# Fails when the library defines mutable data objects: every run's state must
# live in the assembler context. Read-only data (.rodata, and .data.rel.ro,
# which holds constant tables of pointers) is fine; sanitizer bookkeeping is
# ignored, and so is the one object a signal handler needs: the table of
# mapped source ranges that the SIGBUS handler consults
# (src/core/posix_fault_guard.cpp).
lib="$1"
bad=$(objdump -t "$lib" 2>/dev/null | awk '
  $0 ~ /^[0-9a-f]+ / {
    for (i = 1; i <= NF; i++) if ($i ~ /^\./ || $i == "*COM*") { sec = $i; break }
    if ((sec ~ /^\.(data|bss|tbss|tdata)/ || sec == "*COM*") && sec !~ /^\.data\.rel\.ro/ && $0 ~ / O /) print
  }' | grep -v -E 'DW\.ref\.|__odr_asan|__asan|__ubsan|__sancov|\.Lubsan|__gcov' |
  grep -v -E '_ZN4velk12_GLOBAL__N_110faultGuardE$' )
if [ -n "$bad" ]; then
  echo "mutable global state in the library:"
  echo "$bad"
  exit 1
fi
echo "no mutable global state"
