import os
print("never.wqm written" if os.path.exists("never.wqm") else "no file")
