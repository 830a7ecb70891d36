a = 0
while True:
    a += 1
    if a == 1000000:
        break
