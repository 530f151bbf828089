" Checks the Vim support in real Vim (vim -es -u NONE -N -S check.vim):
" the compiler plugin's errorformat over the report fixtures and over what
" the assemblers printed for the error cases, the filetype detection, and
" the syntax groups of a table of lines and of every keyword.
" Environment: VELK_VIM (editors/vim), VELK_TESTS (tests/editors),
" VELK_CAPTURES (written by capture.sh), VELK_ROOT (the source tree),
" VELK_BIN (the assembler, for :make),
" VELK_RESULT (the report written here).

let s:passed = 0
let s:failures = []

function! s:Check(ok, what) abort
  if a:ok
    let s:passed += 1
  else
    call add(s:failures, a:what)
  endif
endfunction

function! s:Json(path) abort
  return json_decode(join(readfile(a:path), "\n"))
endfunction

" ---- quickfix --------------------------------------------------------------

" The quickfix entries a report file should give: every report, the
" file-less ones without a buffer; in the one-line forms the place they
" give when it differs, and the macro named after the text.
function! s:Expected(entries, form) abort
  let wanted = []
  for e in a:entries
    let text = e.text
    let at = has_key(e, 'one_line') && a:form !=# 'velk' ? e.one_line : e
    if has_key(e, 'macro') && a:form !=# 'velk'
      let text .= ' (in macro ' . e.macro . ')'
    endif
    call add(wanted, {'file': at.file is v:null ? '' : at.file, 'lnum': get(at, 'line', 0),
          \ 'type': e.type ==# 'warning' ? 'W' : 'E', 'text': text})
  endfor
  return wanted
endfunction

"" The entries of the quickfix list; each must be valid (a line that is no
" report gives none).
function! s:Entries(what) abort
  let got = []
  for e in getqflist()
    call s:Check(e.valid, a:what . ': a line read as no report: ' . e.text)
    if e.valid
      call add(got, {'file': e.bufnr ? bufname(e.bufnr) : '', 'lnum': e.lnum,
            \ 'type': toupper(e.type), 'text': e.text})
    endif
  endfor
  return got
endfunction

function! s:Quickfix(path) abort
  execute 'cgetfile' fnameescape(a:path)
  return s:Entries(a:path)
endfunction

function! s:CheckReports(path, entries, form) abort
  let got = s:Quickfix(a:path)
  let wanted = s:Expected(a:entries, a:form)
  call s:Check(got ==# wanted, a:path . ":\n  got    " . string(got) . "\n  wanted " . string(wanted))
endfunction

function! s:CheckQuickfix() abort
  execute 'set runtimepath^=' . fnameescape($VELK_VIM)
  " With a shell of the sh family makeprg keeps standard error out of the
  " quickfix file; with another shell the formats cope with it.
  for [shell, makeprg] in [['/bin/sh', 'velk $* 2>/dev/null \| cat'], ['/usr/bin/fish', 'velk $* 2>/dev/null \| cat'],
        \ ['/bin/tcsh', 'velk'], ['/bin/csh', 'velk']]
    let &shell = shell
    unlet! g:current_compiler b:current_compiler
    compiler velk
    call s:Check(&l:makeprg ==# makeprg, shell . ': makeprg is ' . &l:makeprg)
  endfor
  set shell=/bin/sh
  let fixtures = s:Json($VELK_TESTS . '/fixtures/expected.json')['e.asm']
  for form in ['velk', 'gnu', 'vc']
    call s:CheckReports($VELK_TESTS . '/fixtures/' . form . '.txt', fixtures, form)
  endfor
  " A report after the progress text on the same line, as a terminal's
  " standard error puts it there.
  let joined = ["Reading line   100\re.asm:4: error: Invalid mnemonic.",
        \ "Reading line   100\rReading line   200\re.asm(5) : warning: Probably unintended NOP.",
        \ "Reading line   300\rVK80 : If without endif.",
        \ "Reading line   300\rvelk: error: If without endif.",
        \ "Reading line   300\rFile e.asm, Line 7 : Undefined label x",
        \ "Reading line   300\r300 lines read, 3 errors in pass 1."]
  let joined_file = tempname()
  call writefile(joined, joined_file)
  let got = s:Quickfix(joined_file)
  call delete(joined_file)
  let wanted = [{'file': 'e.asm', 'lnum': 4, 'type': 'E', 'text': 'Invalid mnemonic.'},
        \ {'file': 'e.asm', 'lnum': 5, 'type': 'W', 'text': 'Probably unintended NOP.'},
        \ {'file': '', 'lnum': 0, 'type': 'E', 'text': 'If without endif.'},
        \ {'file': '', 'lnum': 0, 'type': 'E', 'text': 'If without endif.'},
        \ {'file': 'e.asm', 'lnum': 7, 'type': 'E', 'text': 'Undefined label x'}]
  call s:Check(got ==# wanted, "progress text before reports:\n  got    " . string(got) . "\n  wanted " . string(wanted))
  " :make runs the assembler named by g:velk_program in the cases'
  " directory; 'shellpipe' merges standard error into the quickfix file as
  " Vim's default for the sh family does.
  let cases = s:Json($VELK_TESTS . '/cases/expected.json')
  let g:velk_program = $VELK_BIN
  unlet! g:current_compiler b:current_compiler
  compiler velk
  call s:Check(&l:makeprg ==# $VELK_BIN . ' $* 2>/dev/null \| cat', 'makeprg is ' . &l:makeprg)
  execute 'cd' fnameescape($VELK_CAPTURES . '/src')
  let &shellpipe = '2>&1| tee'
  for [source, entries] in items(cases)
    for form in ['velk', 'gnu', 'vc']
      " make! stays in this buffer, whose local errorformat is the plugin's.
      silent execute 'make! --error-format=' . form . ' ' . source
      let what = ':make --error-format=' . form . ' ' . source
      let got = s:Entries(what)
      let wanted = s:Expected(entries, form)
      call s:Check(got ==# wanted, what . ":\n  got    " . string(got) . "\n  wanted " . string(wanted))
    endfor
  endfor
  cd -
  " What the assemblers print, both streams in one, read as a file.
  for [source, entries] in items(cases)
    let name = fnamemodify(source, ':r')
    for [file, form] in [['velk', 'velk'], ['gnu', 'gnu'], ['vc', 'vc'], ['dos-gnu', 'gnu']]
      let path = $VELK_CAPTURES . '/' . name . '.' . file . '.txt'
      call s:Check(join(readfile(path)) =~# 'VELK Assembler', path . ' holds no run')
      call s:CheckReports(path, entries, form)
    endfor
  endfor
endfunction

" ---- filetype detection ----------------------------------------------------

function! s:CheckDetection() abort
  set nomodeline
  filetype on
  let dir = tempname()
  call mkdir(dir)
  let filler = repeat(['        nop'], 18)
  let cases = [
        \ ['prog.a80', ['        nop'], 1],
        \ ['prog.z80', ['        nop'], 1],
        \ ['plain.asm', ['        nop'], 0],
        \ ['plain.inc', ['        nop'], 0],
        \ ['head.asm', ['; vim: ft=velk'] + filler, 1],
        \ ['set.s', ['; vim: set filetype=velk :'] + filler, 1],
        \ ['tail.asm', filler + ['; vim: ft=velk'], 1],
        \ ['head.inc', ['; vim: ft=velk'] + filler, 1],
        \ ['middle.asm', filler[:8] + ['; vim: ft=velk'] + filler[:8], 0],
        \ ['other.asm', ['; vim: ft=velkx'] + filler, 0],
        \ ['project/defs.inc', ['#define X 1'], 1],
        \ ['project/main.asm', ['        nop'], 1],
        \ ['project/lib/deep/macros.inc', ['        nop'], 1],
        \ ['project/lib/util.s', ['        nop'], 1],
        \ ['project/notes.txt', ['        nop'], 0],
        \ ['project.inc', ['        nop'], 0],
        \ ['other dir/x.inc', ['        nop'], 0],
        \ ]
  call mkdir(dir . '/project/lib/deep', 'p')
  call mkdir(dir . '/other dir', 'p')
  call writefile(['-x'], dir . '/project/velk.args')
  for [name, lines, velk] in cases
    call writefile(lines, dir . '/' . name)
    execute 'edit' fnameescape(dir . '/' . name)
    call s:Check((&filetype ==# 'velk') == velk, name . ' has filetype ' . &filetype)
    bwipeout!
  endfor
  " A new file of the project is one too.
  execute 'edit' fnameescape(dir . '/project/lib/new.inc')
  call s:Check(&filetype ==# 'velk', 'new project/lib/new.inc has filetype ' . &filetype)
  bwipeout!
  call delete(dir, 'rf')
endfunction

" ---- syntax ----------------------------------------------------------------

" The syntax group of every character of the `nth` `fragment` of line `lnum`;
" one group when they all agree.
function! s:GroupOf(lnum, fragment, nth) abort
  let text = getline(a:lnum)
  let at = -1
  for i in range(a:nth + 1)
    let at = stridx(text, a:fragment, at + 1)
  endfor
  if at < 0
    return '(not found)'
  endif
  let groups = {}
  for col in range(at + 1, at + len(a:fragment))
    " The parameters of each macro definition have a group of their own;
    " a body's region is no highlight.
    let name = substitute(synIDattr(synID(a:lnum, col, 1), 'name'), '^velkParameterOf\d\+$', 'velkParameter', '')
    let groups[substitute(name, '^velkMacroBody\%(Of\d\+\)\=$', '', '')] = 1
  endfor
  return join(sort(keys(groups)), ' ')
endfunction

function! s:Highlight(lines) abort
  enew!
  setlocal filetype=velk
  call setline(1, a:lines)
  " What Vim's main loop does after a change.
  doautocmd <nomodeline> TextChanged
  syntax sync fromstart
endfunction

" The tricky lines of tests/editors/highlight.json, shared with the VS Code
" grammar's test: each token in a group of its kind.
function! s:CheckSharedTable() abort
  let table = s:Json($VELK_TESTS . '/highlight.json')
  let blocks = map(copy(table.lines), {_, l -> {'lines': [l.line], 'tokens': map(copy(l.tokens), {_, t -> [0] + t})}})
  for block in blocks + table.blocks
    call s:Highlight(block.lines)
    for token in block.tokens
      let [index, fragment, kind] = token[:2]
      let nth = get(token, 3, 0)
      let got = s:GroupOf(index + 1, fragment, nth)
      call s:Check(index(table.kinds[kind].vim, got) >= 0,
            \ printf('%s #%d in %s: %s, not %s %s', string(fragment), nth, string(block.lines[index]), string(got), kind, string(table.kinds[kind].vim)))
    endfor
  endfor
endfunction

" [line, fragment, group, occurrence]
let s:lines = [
      \ ['* a comment line', '* a comment line', 'velkComment'],
      \ ['        nop ; done', '; done', 'velkComment'],
      \ ['        db "a;b" ; c', 'a;b', 'velkString'],
      \ ['start:  di', 'start', 'velkLabel'],
      \ ['start:  di', 'di', 'velkMnemonic'],
      \ ['lbl:nop', 'nop', 'velkMnemonic'],
      \ ['loop    djnz loop', 'loop', 'velkLabel'],
      \ ['        LDIR', 'LDIR', 'velkMnemonicZ80'],
      \ ['        slp', 'slp', 'velkMnemonicZ180'],
      \ ['        rim', 'rim', 'velkMnemonic8085'],
      \ ['        org $100', 'org', 'velkDirective'],
      \ ['        db 1', 'db', 'velkData'],
      \ ['        include "x.asm"', 'include', 'velkInclude'],
      \ ['        copy 1,2', 'copy', 'velkOpcode'],
      \ ['        ld a,ld', 'ld', '', 1],
      \ ["        ex af,af'", "af'", 'velkRegister'],
      \ ['        jr c,skip', 'c', 'velkCondition'],
      \ ['        ret c', 'c', 'velkCondition'],
      \ ['        ld c,a', 'c', 'velkRegister'],
      \ ['        jp nz,x', 'nz', 'velkCondition'],
      \ ['        if __Z80__', '__Z80__', 'velkCpuSymbol'],
      \ ['        db 0x1F', '0x1F', 'velkHex'],
      \ ['        db $1F', '$1F', 'velkHex'],
      \ ['        db #1F', '#1F', 'velkHex'],
      \ ['        db 0b101', '0b101', 'velkBinary'],
      \ ['        db %101', '%101', 'velkBinary'],
      \ ['        db 16#ff', '16#ff', 'velkRadix'],
      \ ['        db @17', '@17', 'velkOctal'],
      \ ['        db 017', '017', 'velkDecimal'],
      \ ['        db 12h', '12h', 'velkBadNumber'],
      \ ['        db 0FFh', '0FFh', 'velkBadNumber'],
      \ ['        db 37#5', '37#5', 'velkBadNumber'],
      \ ['        jr $+2', '$', 'velkLocation'],
      \ ['        ld a,*', '*', 'velkLocation'],
      \ ['        ld a,2*3', '*', 'velkOperator'],
      \ ['        ld a,x % 3', '%', 'velkOperator'],
      \ ['        ld a,(%11)', '%11', 'velkBinary'],
      \ ['        ld a,1 + %11', '%11', 'velkBinary'],
      \ ['        ld a,hi %1000000000', '%1000000000', 'velkBinary'],
      \ ['        ld a,hi %1000000000', 'hi', 'velkOperatorWord'],
      \ ['        db "a\x41\n"', '\x41', 'velkEscape'],
      \ ['        db "open', '"open', 'velkUnterminated'],
      \ ["        db 'it''s'", 'it', 'velkString'],
      \ ['        ld a,`', '`', 'velkIllegal'],
      \ ['        ld a,\1', '\', 'velkIllegal'],
      \ ]

let s:id = '[A-Za-z_.?][A-Za-z0-9_.?]*'

function! s:CheckSyntax() abort
  syntax on
  for entry in s:lines
    let [line, fragment, group] = entry[:2]
    let nth = get(entry, 3, 0)
    call s:Highlight([line])
    let got = s:GroupOf(1, fragment, nth)
    call s:Check(got ==# group, printf('%s in %s: %s, not %s', fragment, string(line), got, group))
  endfor

  call s:CheckSharedTable()

  " The names of a body follow its header as it changes, and each body
  " marks only the names of its own header.
  call s:Highlight(['one     macro cnt', '        ld a,cnt', '        ld a,len', '        endm',
        \ 'two     macro len', '        ld a,cnt', '        ld a,len', '        endm', '        ld a,cnt'])
  let wanted = [[2, 'cnt', 'velkParameter'], [3, 'len', ''], [6, 'cnt', ''], [7, 'len', 'velkParameter'], [9, 'cnt', '']]
  for [lnum, name, group] in wanted
    call s:Check(s:GroupOf(lnum, name, 0) ==# group, printf('line %d %s: %s', lnum, string(getline(lnum)), s:GroupOf(lnum, name, 0)))
  endfor
  call setline(5, 'two     macro cnt')
  doautocmd <nomodeline> TextChanged
  call s:Check(s:GroupOf(6, 'cnt', 0) ==# 'velkParameter' && s:GroupOf(7, 'len', 0) ==# '',
        \ 'after the header changed: cnt ' . s:GroupOf(6, 'cnt', 0) . ', len ' . s:GroupOf(7, 'len', 0))

  " A macro body: parameter marks, the end of the body, and a backslash
  " that is no mark after it.
  call s:Highlight(['copy    macro src', 'tmp\?:  ld a,\1', '        endm', '        ld a,\1'])
  for [lnum, fragment, group] in [[1, 'copy', 'velkMacroName'], [1, 'macro', 'velkMacroKeyword'],
        \ [2, '\?', 'velkParameter'], [2, '\1', 'velkParameter'], [2, 'ld', 'velkMnemonic'],
        \ [3, 'endm', 'velkMacroKeyword'], [4, '\', 'velkIllegal']]
    let got = s:GroupOf(lnum, fragment, 0)
    call s:Check(got ==# group, printf('line %d %s: %s, not %s', lnum, fragment, got, group))
  endfor

  " The examples: no character marked as an error, every mnemonic a keyword.
  let error_groups = ['velkBadNumber', 'velkIllegal', 'velkUnterminated']
  for file in glob($VELK_ROOT . '/examples/*.asm', 0, 1)
    call s:Highlight(readfile(file))
    let bad = []
    for lnum in range(1, line('$'))
      for col in range(1, len(getline(lnum)))
        if index(error_groups, synIDattr(synID(lnum, col, 1), 'name')) >= 0
          call add(bad, lnum . ':' . col)
        endif
      endfor
      let mnemonic = '^\%(' . s:id . ':\=\)\=\s\+\zs' . s:id
      let word = matchstr(getline(lnum), mnemonic)
      if word !=# ''
        call s:Check(synIDattr(synID(lnum, match(getline(lnum), mnemonic) + 1, 1), 'name') =~# '^velk\%(Mnemonic\|Directive\|Data\|Conditional\|Include\|MacroKeyword\)',
              \ fnamemodify(file, ':t') . ':' . lnum . ': ' . word)
      endif
    endfor
    call s:Check(empty(bad), fnamemodify(file, ':t') . ' marks errors at ' . join(bad))
  endfor

  " Every row of the keyword table is a keyword in mnemonic position.
  let opcode_groups = ['velkMnemonic', 'velkMnemonicZ80', 'velkMnemonicZ180', 'velkMnemonic8085',
        \ 'velkDirective', 'velkData', 'velkConditional', 'velkMacroKeyword', 'velkInclude']
  let rows = []
  for text in readfile($VELK_ROOT . '/src/i80/keywords.cpp')
    let name = matchstr(text, '^\s*{"\zs[a-z0-9]\+\ze",')
    if name !=# ''
      call add(rows, name)
    endif
  endfor
  call s:Check(len(rows) == 119, 'keyword rows read: ' . len(rows))
  for name in rows
    call s:Highlight(['        ' . name, 'lbl:    ' . toupper(name) . ' x'])
    for lnum in [1, 2]
      let got = s:GroupOf(lnum, lnum == 1 ? name : toupper(name), 0)
      call s:Check(index(opcode_groups, got) >= 0, printf('%s: %s', getline(lnum), got))
    endfor
  endfor

  " Every reserved operand word but the words of structure blocks.
  let grammar = join(readfile($VELK_ROOT . '/src/i80/grammar.txt'), "\n")
  let terminals = matchstr(grammar, '\n%terminals\zs.\{-}\ze\n%nonterminals')
  let words = []
  call substitute(substitute(terminals, '#[^\n]*', '', 'g'), '"\([a-z]\+\)"', '\=add(words, submatch(1))', 'g')
  call s:Check(len(words) == 45, 'reserved words read: ' . len(words))
  for word in words
    if index(['align', 'db', 'dd', 'ds', 'dw', 'end', 'label', 'struct'], word) >= 0
      continue
    endif
    call s:Highlight(['        push ' . word])
    let got = s:GroupOf(1, word, len(split('push', word, 1)) - 1)
    call s:Check(index(['velkRegister', 'velkCondition', 'velkOperatorWord'], got) >= 0, 'push ' . word . ': ' . got)
  endfor
endfunction

for s:part in ['s:CheckQuickfix', 's:CheckDetection', 's:CheckSyntax']
  try
    call call(s:part, [])
  catch
    call add(s:failures, s:part . ': ' . v:exception . ' at ' . v:throwpoint)
  endtry
endfor

call writefile(s:failures + [printf('vim: %d passed, %d failed', s:passed, len(s:failures))], $VELK_RESULT)
if empty(s:failures)
  qall!
endif
cquit!
