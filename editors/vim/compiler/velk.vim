" Compiler: VELK, the cross-assembler for the 8080 family.
"
" :make assembles with the program in g:velk_program (default velk) and
" the arguments given to :make, e.g. ":make -x2 %" or
" ":make --error-format=gnu %". The quickfix list reads every report form:
"   two-line reports      5: ld a,300
"                         "e.asm",5 : Value not within allowed range.
"                         "e.asm",6 (copy) : ...  (inside an expansion of copy)
"   undefined labels      File e.asm, Line 7 : Undefined label nowhere
"   no source open        VK80 : If without endif.
"   --error-format=gnu    e.asm:5: error: ...   velk: error: ...
"   --error-format=vc     e.asm(5) : error: ...
" The two-line form does not say whether a report is an error or a
" warning: "Probably unintended NOP" is the warning, all else are errors.
if exists('current_compiler')
  finish
endif
let current_compiler = 'velk'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

let s:formats = [
      \ '%f:%l: %trror: %m',
      \ '%f:%l: %tarning: %m',
      \ '%f(%l) : %trror: %m',
      \ '%f(%l) : %tarning: %m',
      \ 'velk: %trror: %m',
      \ 'velk-dos: %trror: %m',
      \ '%EVK80 : %m',
      \ '%W"%f"\,%l%.%# : %\(Probably unintended NOP.%\)%\@=%m',
      \ '%E"%f"\,%l%.%# : %m',
      \ '%EFile %f\, Line %l : %m',
      \ '%-G%\d%\+:%.%#',
      \ '%-G%.%#',
      \ ]

execute 'CompilerSet makeprg=' . escape(get(g:, 'velk_program', 'velk'), ' \|"')
execute 'CompilerSet errorformat=' . escape(join(s:formats, ','), ' \|"')

let &cpo = s:cpo_save
unlet s:cpo_save
