# Lists the tokens of Ruby files as Ruby's own lexer (Ripper) cuts them, for the lexer
# tests and benchmarks of the language plug-ins.
#
#   ruby ripper.rb [-count] file...
#
# For every file: a line "F <path>", then one line per token,
# "<kind> <line>:<col>-<line>:<col>" (0-based lines, columns in UTF-16 code units, the
# end just after the token; Ripper's kinds without "on_", so "comment", "tstring_beg",
# "ident", "const", "ivar", "int", "lparen"..., and "kw:<word>" for keywords), and last "E <n>": 1 when Ruby
# does not accept the file as a program, else 0. A comment ends before its line end.
# With -count only "F", the token count ("T <n>") and "E" are printed.
require 'ripper'

def utf16_length(text)
  text.encode('UTF-16LE', invalid: :replace, undef: :replace).bytesize / 2
end

# Lines and UTF-16 columns of Ripper's (1-based line, byte column) positions.
class Positions
  def initialize(src)
    @lines = src.lines
  end

  def column(line, byte_column)
    text = @lines[line - 1] || ''
    utf16_length(text.byteslice(0, byte_column).force_encoding(Encoding::UTF_8))
  end
end

def end_of(line, col, text)
  parts = text.split("\n", -1)
  return [line, col + utf16_length(text)] if parts.size == 1
  [line + parts.size - 1, utf16_length(parts.last)]
end

count_only = ARGV.first == '-count'
paths = count_only ? ARGV.drop(1) : ARGV
out = $stdout
paths.each do |path|
  src = File.binread(path).force_encoding(Encoding::UTF_8)
  out.puts "F #{path}"
  parser = Ripper.new(src, path)
  parser.parse
  bad = parser.error? ? 1 : 0
  tokens = Ripper.lex(src, path)
  if count_only
    out.puts "T #{tokens.size}"
  else
    positions = Positions.new(src)
    tokens.each do |(line, byte_column), kind, text|
      kind = kind.to_s.sub(/\Aon_/, '')
      text = text.chomp if kind == 'comment'
      kind = "kw:#{text}" if kind == 'kw'
      l0 = line - 1
      c0 = positions.column(line, byte_column)
      l1, c1 = end_of(l0, c0, text)
      out.puts "#{kind} #{l0}:#{c0}-#{l1}:#{c1}"
    end
  end
  out.puts "E #{bad}"
end
