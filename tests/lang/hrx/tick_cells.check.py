from wqm_decode import decode

cells, first, numbers, bare = (decode(open(f + ".wqm", "rb").read())
                               for f in ("cells", "first", "numbers", "bare"))
print("texts drawn" if cells != bare else "no texts")
print("texts, not numbers" if cells != numbers else "numbers")
# The cells after the first NUL are drawn too.
print("every cell" if len(cells) > len(first) else "first cell only")
