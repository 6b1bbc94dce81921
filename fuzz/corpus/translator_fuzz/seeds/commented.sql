select /* note */ Name -- trailing
from [Employee]
where CardId = N'C0001'