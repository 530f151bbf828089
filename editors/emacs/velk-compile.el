;;; velk-compile.el --- VELK reports in M-x compile  -*- lexical-binding: t -*-

;; Teaches compilation-mode the reports of VELK, the cross-assembler for
;; the 8080 family:
;;   velk          "e.asm",5 : Value not within allowed range.
;;                 "e.asm",6 (copy) : ...        (inside an expansion of copy)
;;   velk-undefined  File e.asm, Line 7 : Undefined label nowhere
;;   velk-gnu      e.asm:5: error: ...   e.asm:9: warning: ...
;;   velk-vc       e.asm(5) : error: ...
;; The two-line form does not say error or warning: "Probably unintended
;; NOP" is the warning, all else are errors. Reports without a source
;; ("VK80 : ...", "velk: error: ...") name no place and are not matched.
;;
;; (load "/path/to/velk-compile.el") or put it on the load-path and
;; (require 'velk-compile).

;;; Code:

(require 'compile)

(defconst velk-compile-error-regexps
  '((velk
     "^\"\\([^\"\n]+\\)\",\\([0-9]+\\)\\(?: ([^)\n]*)\\)? : \\(Probably unintended NOP\\.\\)?"
     1 2 nil (3 . nil))
    (velk-undefined
     "^File \\(.+?\\), Line \\([0-9]+\\) : Undefined label "
     1 2 nil 2)
    (velk-gnu
     "^\\(.+?\\):\\([0-9]+\\): \\(?:error\\|\\(warning\\)\\): "
     1 2 nil (3 . nil))
    (velk-vc
     "^\\(.+?\\)(\\([0-9]+\\)) : \\(?:error\\|\\(warning\\)\\): "
     1 2 nil (3 . nil)))
  "Entries of `compilation-error-regexp-alist-alist' for VELK's reports.")

(dolist (entry velk-compile-error-regexps)
  (setf (alist-get (car entry) compilation-error-regexp-alist-alist) (cdr entry))
  (add-to-list 'compilation-error-regexp-alist (car entry)))

(provide 'velk-compile)
;;; velk-compile.el ends here
