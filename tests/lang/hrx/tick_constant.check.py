from wqm_decode import decode

pictures = [decode(open(name, "rb").read()) for name in ("first.wqm", "second.wqm")]
# The tick texts are strokes beyond those of the axis and its three ticks.
print("same picture twice" if pictures[0] == pictures[1] else "pictures differ")
print("texts drawn" if len(pictures[0]) > 40 else "no texts")
