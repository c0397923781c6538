import os
print("never.eps written" if os.path.exists("never.eps") else "no file")
