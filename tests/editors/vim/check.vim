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
" file-less ones without a buffer; the macro named after the text in the
" one-line forms.
function! s:Expected(entries, form) abort
  let wanted = []
  for e in a:entries
    let text = e.text
    if has_key(e, 'macro') && a:form !=# 'velk'
      let text .= ' (in macro ' . e.macro . ')'
    endif
    call add(wanted, {'file': e.file is v:null ? '' : e.file, 'lnum': get(e, 'line', 0),
          \ 'type': e.type ==# 'warning' ? 'W' : 'E', 'text': text})
  endfor
  return wanted
endfunction

function! s:Quickfix(path) abort
  execute 'cgetfile' fnameescape(a:path)
  let got = []
  for e in getqflist()
    call s:Check(e.valid, a:path . ': a line read as no report: ' . e.text)
    if e.valid
      call add(got, {'file': e.bufnr ? bufname(e.bufnr) : '', 'lnum': e.lnum,
            \ 'type': toupper(e.type), 'text': e.text})
    endif
  endfor
  return got
endfunction

function! s:CheckReports(path, entries, form) abort
  let got = s:Quickfix(a:path)
  let wanted = s:Expected(a:entries, a:form)
  call s:Check(got ==# wanted, a:path . ":\n  got    " . string(got) . "\n  wanted " . string(wanted))
endfunction

function! s:CheckQuickfix() abort
  execute 'set runtimepath^=' . fnameescape($VELK_VIM)
  compiler velk
  call s:Check(&l:makeprg ==# 'velk', 'makeprg is ' . &l:makeprg)
  let fixtures = s:Json($VELK_TESTS . '/fixtures/expected.json')['e.asm']
  for form in ['velk', 'gnu', 'vc']
    call s:CheckReports($VELK_TESTS . '/fixtures/' . form . '.txt', fixtures, form)
  endfor
  " :make runs the assembler named by g:velk_program in the cases' directory.
  let cases = s:Json($VELK_TESTS . '/cases/expected.json')
  let g:velk_program = $VELK_BIN
  unlet! g:current_compiler
  compiler velk
  call s:Check(&l:makeprg ==# $VELK_BIN, 'makeprg is ' . &l:makeprg)
  execute 'cd' fnameescape($VELK_CAPTURES . '/src')
  let &shellpipe = '>%s 2>&1'
  for form in ['velk', 'gnu']
    " make! stays in this buffer, whose local errorformat is the plugin's.
    silent execute 'make! --error-format=' . form . ' errors.asm'
    let got = map(filter(getqflist(), 'v:val.valid'), '[bufname(v:val.bufnr), v:val.lnum, toupper(v:val.type)]')
    let wanted = map(copy(cases['errors.asm']), '[v:val.file is v:null ? "" : v:val.file, get(v:val, "line", 0), "E"]')
    call s:Check(got ==# wanted, ':make ' . form . ': ' . string(got))
  endfor
  cd -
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
        \ ['head.asm', ['; vim: ft=velk'] + filler, 1],
        \ ['set.s', ['; vim: set filetype=velk :'] + filler, 1],
        \ ['tail.asm', filler + ['; vim: ft=velk'], 1],
        \ ['middle.asm', filler[:8] + ['; vim: ft=velk'] + filler[:8], 0],
        \ ['other.asm', ['; vim: ft=velkx'] + filler, 0],
        \ ]
  for [name, lines, velk] in cases
    call writefile(lines, dir . '/' . name)
    execute 'edit' fnameescape(dir . '/' . name)
    call s:Check((&filetype ==# 'velk') == velk, name . ' has filetype ' . &filetype)
    bwipeout!
  endfor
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
    let groups[synIDattr(synID(a:lnum, col, 1), 'name')] = 1
  endfor
  return join(sort(keys(groups)), ' ')
endfunction

function! s:Highlight(lines) abort
  enew!
  setlocal filetype=velk
  call setline(1, a:lines)
  syntax sync fromstart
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
