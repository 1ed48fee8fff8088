;;; emacs-eglot.el --- Emacs and eglot driving velquist-lsp, in batch  -*- lexical-binding: t -*-

;; The modes of editors/emacs/velquist-mode.el and Debian's eglot on one
;; keyboard source with a misspelt command: the diagnostics must be the
;; lines velquist -nWq --messages=gnu writes for it, completion after
;; "ReadAsk" must offer ReadAskExit, hover on a command must show its code,
;; and the quick fix must mend the misspelt command.  Run by
;; scripts/test-editors.sh: $VELQUIST_TEST_DIR holds MARLIX.KEY and its gnu
;; lines (KEY.gnu); the outcome goes to $VELQUIST_TEST_OUT, and the exit
;; status is 1 on a failure.

(require 'eglot)
(load (expand-file-name "editors/emacs/velquist-mode.el" (getenv "VELQUIST_SOURCE_DIR")))
(setq velquist-lsp-program (getenv "VELQUIST_LSP"))

(defvar velquist-test-failures nil)
(defun velquist-test-expect (what ok &optional detail)
  (unless ok (push (format "%s%s" what (if detail (format ": %S" detail) "")) velquist-test-failures)))

(defun velquist-test-wait (predicate)
  "Wait up to 10 seconds for PREDICATE to hold."
  (let ((deadline (+ (float-time) 10)))
    (while (and (not (funcall predicate)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (funcall predicate)))

(defun velquist-test-gnu-lines (file)
  (with-temp-buffer
    (insert-file-contents file)
    (let (lines)
      (while (re-search-forward ":\\([0-9]+\\): \\(.*\\)$" nil t)
        (push (format "%s: %s" (match-string 1) (match-string 2)) lines))
      (nreverse lines))))

(defun velquist-test-message (diagnostic)
  "The message of DIAGNOSTIC without the source and code eglot puts before it."
  (replace-regexp-in-string "\\`velquist\\(?: \\[[^]]*\\]\\)?: " "" (flymake-diagnostic-text diagnostic)))

(defun velquist-test-diagnostic-lines ()
  (let ((diagnostics (sort (flymake-diagnostics)
                           (lambda (a b) (< (flymake-diagnostic-beg a) (flymake-diagnostic-beg b))))))
    (mapcar (lambda (d)
              (format "%d: %s%s" (line-number-at-pos (flymake-diagnostic-beg d))
                      (if (memq (flymake-diagnostic-type d) '(eglot-warning :warning)) "warning: " "")
                      (velquist-test-message d)))
            diagnostics)))

(defun velquist-test-at (line column)
  (goto-char (point-min))
  (forward-line (1- line))
  (forward-char column))

(condition-case failure
    (let* ((dir (getenv "VELQUIST_TEST_DIR"))
           (wanted (velquist-test-gnu-lines (expand-file-name "KEY.gnu" dir))))
      (find-file (expand-file-name "MARLIX.KEY" dir))
      (velquist-test-expect "the keyboard mode" (eq major-mode 'velquist-key-mode) major-mode)
      (apply #'eglot--connect (eglot--guess-contact))
      (let ((server (eglot-current-server)))
        (velquist-test-expect "eglot is connected" server)
        (velquist-test-wait (lambda () (>= (length (flymake-diagnostics)) (length wanted))))
        (velquist-test-expect "diagnostics are the gnu lines"
                              (equal (velquist-test-diagnostic-lines) wanted)
                              (list (velquist-test-diagnostic-lines) wanted))
        ;; Completion at the end of "ReadAsk" on line 3.
        (velquist-test-at 3 10)
        (let* ((result (jsonrpc-request server :textDocument/completion (eglot--TextDocumentPositionParams)))
               (items (if (vectorp result) result (plist-get result :items)))
               (labels (mapcar (lambda (item) (plist-get item :label)) items)))
          (velquist-test-expect "completion offers ReadAskExit" (member "ReadAskExit" labels) labels))
        ;; Hover on the command of line 1 (Help).
        (velquist-test-at 1 4)
        (let* ((hover (jsonrpc-request server :textDocument/hover (eglot--TextDocumentPositionParams)))
               (text (plist-get (plist-get hover :contents) :value)))
          (velquist-test-expect "hover shows the command's code" (and text (string-match-p "0xFF01" text)) hover))
        ;; The quick fix of line 2, applied.
        (let* ((actions (jsonrpc-request server :textDocument/codeAction
                                         (list :textDocument (eglot--TextDocumentIdentifier)
                                               :range (list :start (list :line 1 :character 0)
                                                            :end (list :line 1 :character 0))
                                               :context (list :diagnostics [])))))
          (velquist-test-expect "a quick fix is offered" (> (length actions) 0) actions)
          (when (> (length actions) 0)
            (eglot--apply-workspace-edit (plist-get (aref actions 0) :edit))
            (velquist-test-at 2 0)
            (let ((mended (buffer-substring-no-properties (line-beginning-position) (line-end-position))))
              (velquist-test-expect "the quick fix mends the command" (equal mended "F2 ReadAskExit") mended))))
        (ignore-errors (eglot-shutdown server))))
  (error (velquist-test-expect "the test ran" nil failure)))

(with-temp-file (getenv "VELQUIST_TEST_OUT")
  (insert (if velquist-test-failures
              (mapconcat #'identity (nreverse velquist-test-failures) "\n")
            "ok")
          "\n"))
(kill-emacs (if velquist-test-failures 1 0))
