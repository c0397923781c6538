# The second xy picture, drawn with the same settings as the first, is the
# first again, its tick texts included.
from wqm_decode import decode

first, second = (decode(open(name, "rb").read()) for name in ("first.wqm", "second.wqm"))
print("same picture twice" if first == second else "pictures differ")
