# The reduced symbol numbers draw the same picture as their small forms, a
# filled symbol another one.
import os
def data(name):
    with open(name, "rb") as f:
        return f.read()
print("14 as 1:", data("sym14.wqm") == data("sym1.wqm"))
print("27 as 1:", data("sym27.wqm") == data("sym1.wqm"))
print("26 as 13:", data("sym26.wqm") == data("sym13.wqm"))
print("13 differs from 1:", data("sym13.wqm") != data("sym1.wqm"))
print("legend drawn:", all(os.path.getsize(n) > 0 for n in ("legend5.wqm", "legend7.wqm", "legend_auto.wqm")))
