" VELK sources: .a80 and .z80 files; .asm, .s and .inc files of a VELK
" project (a velk.args file in their directory or above it); and any
" other file whose first or last five lines hold a modeline that names the
" filetype velk, such as "; vim: ft=velk". The modeline is read here as
" well, so that it counts with 'nomodeline' too; other .asm, .s and .inc
" files are left alone.
autocmd BufNewFile,BufRead *.a80,*.z80 setfiletype velk
autocmd BufNewFile,BufRead * call s:VelkDetect(expand('<afile>:p'))

" Whether a velk.args file is in the directory of `file` or above it.
function! s:InProject(file) abort
  let dir = fnamemodify(a:file, ':h')
  while 1
    if filereadable(dir . '/velk.args')
      return 1
    endif
    let parent = fnamemodify(dir, ':h')
    if parent ==# dir
      return 0
    endif
    let dir = parent
  endwhile
endfunction

function! s:VelkDetect(file) abort
  if &filetype ==# 'velk'
    return
  endif
  " Vim's own detection has given these a filetype already: replace it.
  if a:file =~? '\.\%(asm\|s\|inc\)$' && s:InProject(a:file)
    setlocal filetype=velk
    return
  endif
  let last = line('$')
  let lines = getline(1, min([5, last]))
  if last > 5
    let lines += getline(max([6, last - 4]), last)
  endif
  for text in lines
    if text =~# '\%(^\|\s\)\%(vim\=\|ex\):.*\%(\s\|:\)\%(ft\|filetype\)=velk\%(\s\|:\|$\)'
      setlocal filetype=velk
      return
    endif
  endfor
endfunction
