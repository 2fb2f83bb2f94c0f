// Lists the tokens of Go files as the standard go/scanner cuts them, for the lexer
// tests and benchmarks of the language plug-ins.
//
//	go run goscan.go -list|-count file...
//
// (A first argument that is no .go file keeps "go run" from taking the files for
// its own sources.)
//
// For every file: a line "F <path>", then one line per token, "<kind> <line>:<col>-<line>:<col>"
// (0-based lines, columns in UTF-16 code units, the end just after the token), and last
// "E <n>", the number of errors the scanner reported. Kinds: comment, string, keyword,
// ident, number, and "op<text>" for operators and punctuation. The semicolons the
// scanner inserts at line ends are left out. With -count only "F", the token count
// ("T <n>") and "E" are printed (for throughput runs).
package main

import (
	"bufio"
	"fmt"
	"go/scanner"
	"go/token"
	"os"
	"unicode/utf16"
	"unicode/utf8"
)

type positions struct {
	src        []byte
	lineStarts []int
}

func newPositions(src []byte) *positions {
	p := &positions{src: src, lineStarts: []int{0}}
	for i, b := range src {
		if b == '\n' {
			p.lineStarts = append(p.lineStarts, i+1)
		}
	}
	return p
}

// at gives the 0-based line and UTF-16 column of a byte offset.
func (p *positions) at(offset int) (int, int) {
	lo, hi := 0, len(p.lineStarts)-1
	for lo < hi {
		mid := (lo + hi + 1) / 2
		if p.lineStarts[mid] <= offset {
			lo = mid
		} else {
			hi = mid - 1
		}
	}
	col := 0
	for i := p.lineStarts[lo]; i < offset; {
		r, size := utf8.DecodeRune(p.src[i:])
		if size == 0 {
			break
		}
		col += len(utf16.Encode([]rune{r}))
		i += size
	}
	return lo, col
}

func main() {
	args := os.Args[1:]
	countOnly := false
	if len(args) > 0 && (args[0] == "-count" || args[0] == "-list") {
		countOnly = args[0] == "-count"
		args = args[1:]
	}
	out := bufio.NewWriterSize(os.Stdout, 1<<16)
	defer out.Flush()
	for _, path := range args {
		src, err := os.ReadFile(path)
		if err != nil {
			fmt.Fprintf(os.Stderr, "%s: %v\n", path, err)
			os.Exit(2)
		}
		fmt.Fprintf(out, "F %s\n", path)
		fset := token.NewFileSet()
		file := fset.AddFile(path, fset.Base(), len(src))
		errors := 0
		var s scanner.Scanner
		s.Init(file, src, func(token.Position, string) { errors++ }, scanner.ScanComments)
		pos := newPositions(src)
		count := 0
		for {
			at, tok, lit := s.Scan()
			if tok == token.EOF {
				break
			}
			if tok == token.SEMICOLON && lit != ";" {
				continue
			}
			count++
			if countOnly {
				continue
			}
			start := file.Offset(at)
			end := start
			kind := ""
			switch {
			case tok == token.COMMENT:
				kind = "comment"
				end = start + commentLength(src[start:])
			case tok == token.STRING || tok == token.CHAR:
				kind = "string"
				end = start + len(lit)
			case tok.IsKeyword():
				kind = "keyword"
				end = start + len(lit)
			case tok == token.IDENT:
				kind = "ident"
				end = start + len(lit)
			case tok == token.INT || tok == token.FLOAT || tok == token.IMAG:
				kind = "number"
				end = start + len(lit)
			default:
				// Operators and punctuation; the scanner's text for what it could not
				// read (ILLEGAL).
				kind = "op" + tok.String()
				if lit != "" {
					end = start + len(lit)
				} else {
					end = start + len(tok.String())
				}
			}
			if end > len(src) {
				end = len(src)
			}
			sl, sc := pos.at(start)
			el, ec := pos.at(end)
			fmt.Fprintf(out, "%s %d:%d-%d:%d\n", kind, sl, sc, el, ec)
		}
		if countOnly {
			fmt.Fprintf(out, "T %d\n", count)
		}
		fmt.Fprintf(out, "E %d\n", errors)
	}
}

// The length in bytes of the comment at the start of text: a line comment up to its
// line end (the scanner's literal drops carriage returns), a block comment up to "*/".
func commentLength(text []byte) int {
	if len(text) > 1 && text[1] == '/' {
		for i, b := range text {
			if b == '\n' {
				if i > 0 && text[i-1] == '\r' {
					return i - 1
				}
				return i
			}
		}
		return len(text)
	}
	for i := 2; i+1 < len(text); i++ {
		if text[i] == '*' && text[i+1] == '/' {
			return i + 2
		}
	}
	return len(text)
}
