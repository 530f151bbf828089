" Vim syntax file
" Language: VELK assembly, the 8080 family with Zilog mnemonics
"
" A line: an optional label in column 1 (a "*" there makes the line a
" comment), then, after a blank or the label's colon, a mnemonic,
" directive or macro name, operands and an optional ";" comment.
" Keywords are matched in any case, as with velk -i.
if exists('b:current_syntax')
  finish
endif

let s:cpo_save = &cpo
set cpo&vim

syn case ignore
syn iskeyword @,48-57,_,.,?

" Name characters; a word is a name not touching another name character.
let s:id = '[A-Za-z_.?][A-Za-z0-9_.?]*'
" (\< and \> use the name characters of syn iskeyword, and are faster than
" looking back.)
let s:before = '\<'
let s:after = '\>'
" What may end a value: after it, % is the remainder and * the product.
let s:value_end = '[A-Za-z0-9_.?$)''"]'
" A label in a macro body may hold parameter marks (tmp\? is a local).
let s:label = '\%([A-Za-z_.?]\|\\[0-9?]\)\%([A-Za-z0-9_.?]\|\\[0-9?]\)*'
" The start of the operands: label, blank, mnemonic, blanks.
let s:operands_start = '^\%(' . s:label . ':\=\)\=\s\+' . s:id . '\s\+'

function! s:Match(group, pattern, ...) abort
  execute 'syn match' a:group '/' . escape(a:pattern, '/') . '/' join(a:000)
endfunction

" The word in mnemonic position; a word that is no keyword names a macro.
call s:Match('velkOpcode', '\%(^\%(' . s:label . ':\=\)\=\s\+\|^' . s:label . ':\)\@<=' . s:id,
      \ 'contains=@velkOpcodeWords')
syn cluster velkOpcodeWords contains=velkMnemonic,velkMnemonicZ80,velkMnemonicZ180,velkMnemonic8085,velkDirective,velkData,velkConditional,velkMacroKeyword,velkInclude

syn keyword velkMnemonic contained adc add and bit call ccf cp cpl daa dec di disable djnz ei enable ex
syn keyword velkMnemonic contained halt im in inc jp jr ld neg nop or out pop push res ret rl rla rlc
syn keyword velkMnemonic contained rlca rr rra rrc rrca rst sbc scf set shl shr sl sla sr sra srl stc
syn keyword velkMnemonic contained sub xor
syn keyword velkMnemonicZ80 contained cpd cpdr cpi cpir exx ind indr ini inir ldd lddr ldi ldir otdr
syn keyword velkMnemonicZ80 contained otir outd outi reti retn rld rrd tsti
syn keyword velkMnemonicZ180 contained in0 mlt otdm otdmr otim otimr out0 slp tst tstio
syn keyword velkMnemonic8085 contained rim sim
syn keyword velkConditional contained if else endif
syn keyword velkMacroKeyword contained macro endm exitm local
syn keyword velkInclude contained include
syn keyword velkData contained align db dd defb defm defs defw ds dw
syn keyword velkDirective contained bss cmap code data end equ list memsize nolist noopt opt org page
syn keyword velkDirective contained struct title

" Labels; the name of a macro definition.
call s:Match('velkLabel', '^' . s:id)
call s:Match('velkMacroName', '^' . s:id . '\ze:\=\s\+macro' . s:after)
call s:Match('velkStructEnd', '^\s*end\s\+struct' . s:after)

" Registers, and conditions; c is a condition first after jp, jr, call, ret.
call s:Match('velkRegister', s:before . '\%(a\|af\|b\|bc\|c\|d\|de\|e\|h\|hl\|i\|ix\|ixh\|ixl\|iy\|iyh\|iyl\|l\|r\|sp\|xh\|xl\|yh\|yl\)' . s:after)
call s:Match('velkRegister', s:before . "af'")
call s:Match('velkCondition', s:before . '\%(m\|nc\|ns\|nv\|nz\|p\|pe\|po\|s\|v\|z\)' . s:after)
call s:Match('velkCondition', '\%(' . s:before . '\%(jp\|jr\|call\|ret\)\s\+\)\@<=c' . s:after . '\ze\s*\%(,\|;\|$\)')
call s:Match('velkOperatorWord', s:before . '\%(hi\|lo\)' . s:after)
call s:Match('velkCpuSymbol', s:before . '__\%(8080\|8085\|Z80X\=\|Z180\|Z280\)__' . s:after)

" Numbers. No suffix notation: digits run into a name (12h, 0FFh, 1x) are
" marked, so the prefix forms come after that rule and win. The prefixes
" x and b are lower case only (0X1F is no number).
call s:Match('velkDecimal', s:before . '\d\+')
call s:Match('velkBadNumber', s:before . '\d\+[A-Za-z_.?][A-Za-z0-9_.?]*')
call s:Match('velkBadNumber', s:before . '\d\+#[0-9A-Za-z]*')
call s:Match('velkRadix', s:before . '0*\%([2-9]\|[12]\d\|3[0-6]\)#[0-9A-Za-z]*')
call s:Match('velkHex', '\C' . s:before . '0\+x\x*')
call s:Match('velkBinary', '\C' . s:before . '0\+b[01]*')
call s:Match('velkHex', '#\x*')
call s:Match('velkHex', '\$\x\+')
call s:Match('velkOctal', '@\o*')
call s:Match('velkLocation', '\$\x\@!')
call s:Match('velkLocation', '\*')
call s:Match('velkOperator', '[-+/~^|&!<>=]')
" (The checks look back from after the character, so that only a % or *
" starts them.)
call s:Match('velkOperator', '[%*]\%(' . s:value_end . '\s*[%*]\)\@<=\%(\%(' . s:operands_start . '\|' . s:before . '\%(hi\|lo\)\s*\)[%*]\)\@<!')
call s:Match('velkBinary', '\%(\%(' . s:value_end . '\s*\)\@<!\|\%(' . s:operands_start . '\)\@<=\|\%(' . s:before . '\%(hi\|lo\)\s*\)\@<=\)%[01]*')

" Strings: a quote opens one that the next quote of the same kind closes;
" a backslash does not protect a quote ("a\" is the text a\, and 'it''s'
" two strings). A quote left open runs to the end of the line. Escapes are
" decoded where strings become bytes or values, not in the file names and
" texts of include, title and cmap.
syn match velkIllegal /[\\`{}]/
syn match velkUnterminated /'[^']*$/
syn match velkUnterminated /"[^"]*$/
syn region velkString matchgroup=velkQuote start=/'/ end=/'/ oneline keepend contains=velkEscape
syn region velkString matchgroup=velkQuote start=/"/ end=/"/ oneline keepend contains=velkEscape
let s:raw_line = '\%(^\%(' . s:label . ':\=\)\=\s\+\%(include\|title\|cmap\)' . s:after . '.*\)\@<!'
call s:Match('velkEscape', s:raw_line . '\\\%([abefnrtv]\|x\x\{0,2}\|\d\{1,3}\|.\)\=', 'contained')

" Macro definitions: the parameter names of the header, the local names,
" and in the body the marks \1..\9, \0 and \? that the expansion
" replaces, in strings as well.
syn cluster velkNotInBody contains=velkMacroBody,@velkOpcodeWords,velkEscape,velkStructEnd,velkString,velkBodyEscape
let s:body_end = 'matchgroup=velkMacroKeyword end=/^\s*endm\%([A-Za-z0-9_.?]\)\@!/ contains=ALLBUT,@velkNotInBody keepend'
execute 'syn region velkMacroBody start=/^\ze' . s:id . ':\=\s\+macro' . s:after . '/' s:body_end
call s:Match('velkParameter', '\%(^' . s:id . ':\=\s\+macro\s[^;]*\)\@<=' . s:before . s:id, 'contained containedin=velkMacroBody')
call s:Match('velkLocal', '\%(^\s\+local\s[^;]*\)\@<=' . s:before . s:id, 'contained containedin=velkMacroBody')
call s:Match('velkBodyEscape', s:raw_line . '\\\%([abefnrtv]\|x\x\{0,2}\|\d\{1,3}\|.\)\=', 'contained')
syn match velkParameter /\\[0-9?]/ contained containedin=velkMacroBody,velkBodyString
syn region velkBodyString matchgroup=velkQuote start=/'/ end=/'/ oneline keepend contained contains=velkParameter,velkBodyEscape
syn region velkBodyString matchgroup=velkQuote start=/"/ end=/"/ oneline keepend contained contains=velkParameter,velkBodyEscape

" Parameter names used in a body: the expansion replaces them (outside
" double-quoted strings and comments) as it replaces \1..\9. A pattern in
" the body cannot refer to its header, so each definition in the buffer
" gets a body region of its own, velkMacroBodyOfN, that marks its names
" (velkParameterOfN); they follow the definitions as the buffer changes.
function! s:MacroBodies() abort
  if get(b:, 'current_syntax', '') !=# 'velk'
    return
  endif
  let header = '\c^\(' . s:id . '\):\=\s\+macro' . s:after . '\s*\([^;]*\)'
  " A plain word test first: it leaves few lines for the whole pattern.
  let headers = filter(filter(getline(1, '$'), 'v:val =~? "macro"'), 'v:val =~ header')
  if get(b:, 'velk_macro_headers', ['']) ==# headers
    return
  endif
  for n in range(1, get(b:, 'velk_macro_bodies', 0))
    execute 'syn clear velkMacroBodyOf' . n
    execute 'syn clear velkParameterOf' . n
  endfor
  let n = 0
  for text in headers
    let [name, list] = matchlist(text, header)[1:2]
    let names = filter(map(split(list, ','), 'trim(v:val)'), {_, word -> word =~# '^' . s:id . '$'})
    if empty(names)
      continue
    endif
    let n += 1
    execute 'syn cluster velkNotInBody add=velkMacroBodyOf' . n . ',velkParameterOf' . n
    execute 'syn region velkMacroBodyOf' . n . ' start=/^\ze\V' . escape(name, '/\') . '\m:\=\s\+macro' . s:after . '/' s:body_end
    execute 'syn match velkParameterOf' . n . ' /' . s:before . '\V\%(' . join(map(names, 'escape(v:val, "/\\")'), '\|') . '\)\m' . s:after . '/'
          \ 'contained containedin=velkMacroBodyOf' . n
    execute 'hi def link velkParameterOf' . n . ' velkParameter'
  endfor
  let b:velk_macro_headers = headers
  let b:velk_macro_bodies = n
endfunction

unlet! b:velk_macro_headers b:velk_macro_bodies
augroup velkMacroBodies
  autocmd! * <buffer>
  autocmd BufEnter,TextChanged,InsertLeave <buffer> call s:MacroBodies()
augroup END

syn match velkComment /;.*$/ contains=@Spell
syn match velkComment /^\*.*$/ contains=@Spell

hi def link velkComment Comment
hi def link velkLabel Label
hi def link velkMacroName Function
hi def link velkOpcode Macro
hi def link velkMnemonic Statement
hi def link velkMnemonicZ80 Statement
hi def link velkMnemonicZ180 Statement
hi def link velkMnemonic8085 Statement
hi def link velkConditional PreCondit
hi def link velkMacroKeyword Macro
hi def link velkInclude Include
hi def link velkData Type
hi def link velkDirective PreProc
hi def link velkStructEnd PreProc
hi def link velkRegister Identifier
hi def link velkCondition Conditional
hi def link velkOperatorWord Operator
hi def link velkOperator Operator
hi def link velkCpuSymbol Constant
hi def link velkDecimal Number
hi def link velkHex Number
hi def link velkBinary Number
hi def link velkOctal Number
hi def link velkRadix Number
hi def link velkBadNumber Error
hi def link velkLocation Special
hi def link velkString String
hi def link velkBodyString String
hi def link velkQuote String
hi def link velkEscape SpecialChar
hi def link velkBodyEscape SpecialChar
hi def link velkUnterminated Error
hi def link velkIllegal Error
hi def link velkParameter Special
hi def link velkLocal Identifier

delfunction s:Match
unlet s:value_end s:label s:operands_start s:raw_line
let b:current_syntax = 'velk'
call s:MacroBodies()

let &cpo = s:cpo_save
unlet s:cpo_save
