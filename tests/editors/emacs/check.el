;;; check.el --- editors/emacs/velk-compile.el over VELK's reports  -*- lexical-binding: t -*-
;; emacs --batch -Q -l check.el: reads the fixtures and the captured
;; reports in compilation-mode with only VELK's entries in
;; `compilation-error-regexp-alist' and checks the file, line and type of
;; every report that names a place. Environment: VELK_EMACS (editors/emacs),
;; VELK_TESTS (tests/editors), VELK_CAPTURES (written by capture.sh).

(require 'json)
(load (expand-file-name "velk-compile.el" (getenv "VELK_EMACS")) nil t)
(setq compilation-error-regexp-alist (mapcar #'car velk-compile-error-regexps))

(defvar check-failures 0)
(defvar check-passed 0)

(defun check-read-json (file)
  (let ((json-object-type 'alist) (json-array-type 'list) (json-key-type 'string))
    (json-read-file file)))

(defun check-found (file)
  "The (FILE LINE TYPE) of every message compilation-mode finds in FILE."
  (with-temp-buffer
    (insert-file-contents file)
    (compilation-mode)
    (compilation--ensure-parse (point-max))
    (let (found seen (pos (point-min)))
      (while pos
        (let ((msg (get-text-property pos 'compilation-message)))
          ;; One message may cover several stretches of text.
          (when (and msg (not (memq msg seen)))
            (push msg seen)
            (let ((loc (compilation--message->loc msg)))
              (push (list (caar (compilation--loc->file-struct loc))
                          (compilation--loc->line loc)
                          (if (= (compilation--message->type msg) 1) "warning" "error"))
                    found))))
        (setq pos (next-single-property-change pos 'compilation-message)))
      (nreverse found))))

(defun check-expected (entries)
  (delq nil (mapcar (lambda (e)
                      (let ((file (alist-get "file" e nil nil #'equal)))
                        (when file
                          (list file (alist-get "line" e nil nil #'equal) (alist-get "type" e nil nil #'equal)))))
                    entries)))

(defun check-file (file entries)
  (let ((found (check-found file)) (wanted (check-expected entries)))
    (if (equal found wanted)
        (setq check-passed (1+ check-passed))
      (setq check-failures (1+ check-failures))
      (message "%s:\n  found  %S\n  wanted %S" file found wanted))))

(let ((tests (getenv "VELK_TESTS")) (captures (getenv "VELK_CAPTURES")))
  (let ((fixtures (cdr (assoc "e.asm" (check-read-json (expand-file-name "fixtures/expected.json" tests))))))
    (dolist (form '("velk" "gnu" "vc"))
      (check-file (expand-file-name (format "fixtures/%s.txt" form) tests) fixtures)))
  (dolist (case (check-read-json (expand-file-name "cases/expected.json" tests)))
    (dolist (form '("velk" "gnu" "vc" "dos-gnu"))
      (check-file (expand-file-name (format "%s.%s.txt" (file-name-sans-extension (car case)) form) captures)
                  (cdr case)))))

(message "emacs: %d passed, %d failed" check-passed check-failures)
(kill-emacs (if (= check-failures 0) 0 1))
