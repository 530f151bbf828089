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
let s:before = '\%([A-Za-z0-9_.?]\)\@<!'
let s:after = '\%([A-Za-z0-9_.?]\)\@!'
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
" marked, so the prefix forms come after that rule and win.
call s:Match('velkDecimal', s:before . '\d\+')
call s:Match('velkBadNumber', s:before . '\d\+[A-Za-z_.?][A-Za-z0-9_.?]*')
call s:Match('velkBadNumber', s:before . '\d\+#[0-9A-Za-z]*')
call s:Match('velkRadix', s:before . '0*\%([2-9]\|[12]\d\|3[0-6]\)#[0-9A-Za-z]*')
call s:Match('velkHex', s:before . '0\+x\x*')
call s:Match('velkBinary', s:before . '0\+b[01]*')
call s:Match('velkHex', '#\x*')
call s:Match('velkHex', '\$\x\+')
call s:Match('velkOctal', '@\o*')
call s:Match('velkLocation', '\$\x\@!')
call s:Match('velkLocation', '\*')
call s:Match('velkOperator', '[-+/~^|&!<>=]')
call s:Match('velkOperator', '\%(' . s:value_end . '\s*\)\@<=[%*]')
call s:Match('velkBinary', '\%(\%(' . s:value_end . '\s*\)\@<!\|\%(' . s:operands_start . '\)\@<=\|\%(' . s:before . '\%(hi\|lo\)\s*\)\@<=\)%[01]*')

" Strings and their escapes; a quote left open runs to the end of the line.
syn match velkIllegal /[\\`{}]/
syn match velkUnterminated /'[^']*$/
syn match velkUnterminated /"[^"]*$/
syn match velkString /'[^']*'/ contains=velkEscape
syn match velkString /"[^"]*"/ contains=velkEscape
syn match velkEscape contained /\\\%([abefnrtv]\|x\x\{0,2}\|\d\{1,3}\|.\|$\)/

" Macro bodies: \1..\9, \0 and \? are replaced by the expansion.
syn region velkMacroBody start=/^\ze[A-Za-z_.?][A-Za-z0-9_.?]*:\=\s\+macro\%([A-Za-z0-9_.?]\)\@!/ matchgroup=velkMacroKeyword end=/^\s*endm\%([A-Za-z0-9_.?]\)\@!/ contains=ALLBUT,velkMacroBody,@velkOpcodeWords,velkEscape,velkStructEnd keepend
syn match velkParameter /\\[0-9?]/ contained containedin=velkMacroBody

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
hi def link velkEscape SpecialChar
hi def link velkUnterminated Error
hi def link velkIllegal Error
hi def link velkParameter Special

delfunction s:Match
let b:current_syntax = 'velk'

let &cpo = s:cpo_save
unlet s:cpo_save
