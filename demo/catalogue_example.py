"""Builds a catalogue of three pumps, saves it, changes two settings and shows the changes."""
import uuid

import korutil

cat = korutil.Catalogue()
for number in (101, 102, 103):
    pump = cat.add_device("Pump", "Plant1", f"P-{number}", info="feed pump",
                          guid=uuid.uuid5(uuid.NAMESPACE_DNS, f"p-{number}.plant1.example"))
    pump.add_parameter(1, "Speed", "SUBRANGE", 1500, lower=0, upper=3000, comment="rpm")
    pump.add_parameter(2, "Mode", "ENUM", "Auto", entries=["Off", "Auto", "Manual"])
    pump.add_parameter(3, "Ramp", "TIME", 2000)
cat.save("pumps.bin")

edited = korutil.load("pumps.bin")
edited.find("Pump[P-102]/Speed").value = 2400
edited.find("Pump[P-103]/Ramp").set("T#5s")
try:
    edited.find("Pump[P-101]/Speed").value = 5000
except ValueError as refused:
    print("refused:", refused)
edited.save()

for change in korutil.diff(cat, korutil.load("pumps.bin")):
    print(change)
