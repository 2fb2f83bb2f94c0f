# Lists the strings and comments Python's own tokenizer finds in the .py files under a
# folder, for the parser tests. Output, per file that tokenizes cleanly as UTF-8 with
# "\n" line ends only:
#   F <path>
#   S <start line> <start column> <end line> <end column>   (a string, prefixes and quotes included)
#   C <start line> <start column> <end line> <end column>   (a comment, trailing blanks left out)
# Lines from 0, columns in code points. Files passed over are counted on a last line
# "skipped <n>".
import io
import os
import sys
import tokenize

root = sys.argv[1]
out = sys.stdout
skipped = 0
for folder, dirs, files in os.walk(root):
    dirs.sort()
    for name in sorted(files):
        if not name.endswith(".py"):
            continue
        path = os.path.join(folder, name)
        try:
            with open(path, "rb") as f:
                data = f.read()
            encoding, _ = tokenize.detect_encoding(io.BytesIO(data).readline)
            if encoding not in ("utf-8", "utf-8-sig") or b"\r" in data:
                skipped += 1
                continue
            data.decode("utf-8")
            rows = []
            for tok in tokenize.tokenize(io.BytesIO(data).readline):
                if tok.type == tokenize.ERRORTOKEN:
                    raise SyntaxError("error token")
                if tok.type == tokenize.STRING:
                    rows.append("S %d %d %d %d" % (tok.start[0] - 1, tok.start[1], tok.end[0] - 1, tok.end[1]))
                elif tok.type == tokenize.COMMENT:
                    text = tok.string.rstrip(" \t\f")
                    rows.append("C %d %d %d %d" % (tok.start[0] - 1, tok.start[1], tok.start[0] - 1,
                                                   tok.start[1] + len(text)))
        except (SyntaxError, UnicodeDecodeError, tokenize.TokenError, IndentationError):
            skipped += 1
            continue
        out.write("F %s\n" % path)
        out.write("\n".join(rows))
        if rows:
            out.write("\n")
out.write("skipped %d\n" % skipped)
