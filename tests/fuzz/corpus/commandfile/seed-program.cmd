[Action]
Action=Program
Patient File=patient.qvp
Test Number=2
Serial Port=0x3
Automatic Dialog=0
[Data]
Patient Name=Doe, Jane
Patient ID=42
Patient Address1=Street 1
Patient Address3=Town
Max Pressure=220
Awake Time=7:30 AM
Asleep Time=22.15
Special Start Time=12:00:00 pm
Special End Time=13:00
Awake Interval=20
Auto Start Study=1
Export Delimiter=59
Export All Omitted=yes
Interpretation1=normal
