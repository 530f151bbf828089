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
"
" Standard error carries only the progress text ("Reading line   100" and
" a carriage return). With a shell of the sh family (or fish) makeprg
" drops it, so that the quickfix list reads standard output alone; with
" any other shell the formats read a report that follows the progress text
" on the same line.
if exists('current_compiler')
  finish
endif
let current_compiler = 'velk'

if exists(':CompilerSet') != 2
  command -nargs=* CompilerSet setlocal <args>
endif

let s:cpo_save = &cpo
set cpo&vim

" Text up to a carriage return: the progress text before a report.
let s:cr = '%.%#%\r'
let s:formats = [
      \ s:cr . '%f:%l: %trror: %m',
      \ s:cr . '%f:%l: %tarning: %m',
      \ s:cr . '%f(%l) : %trror: %m',
      \ s:cr . '%f(%l) : %tarning: %m',
      \ '%f:%l: %trror: %m',
      \ '%f:%l: %tarning: %m',
      \ '%f(%l) : %trror: %m',
      \ '%f(%l) : %tarning: %m',
      \ '%.%#%\rvelk: %trror: %m',
      \ '%.%#%\rvelk-dos: %trror: %m',
      \ 'velk: %trror: %m',
      \ 'velk-dos: %trror: %m',
      \ '%E' . s:cr . 'VK80 : %m',
      \ '%EVK80 : %m',
      \ '%W"%f"\,%l%.%# : %\(Probably unintended NOP.%\)%\@=%m',
      \ '%E"%f"\,%l%.%# : %m',
      \ '%E' . s:cr . 'File %f\, Line %l : %m',
      \ '%EFile %f\, Line %l : %m',
      \ '%-G%\d%\+:%.%#',
      \ '%-G%.%#',
      \ ]

let s:program = get(g:, 'velk_program', 'velk')
if has('unix') && fnamemodify(&shell, ':t') =~# '^\%(\%(ba\|da\|k\|mk\|pdk\|z\|a\|y\)\=sh\|fish\)$'
  " 'shellpipe' sends standard error into the quickfix file after this
  " command line; the pipe keeps the program's own standard error apart.
  " The bar is escaped for :make, which reads makeprg as a command line.
  let s:makeprg = s:program . ' $* 2>/dev/null \| cat'
else
  let s:makeprg = s:program
endif
execute 'CompilerSet makeprg=' . escape(s:makeprg, ' \|"')
execute 'CompilerSet errorformat=' . escape(join(s:formats, ','), ' \|"')

unlet s:program s:makeprg s:formats s:cr
let &cpo = s:cpo_save
unlet s:cpo_save
