-- Opens a saved session, reports what the host holds of Velmora, and either exports the source
-- region or saves the session again.
-- Arguments: library folder format (export folder and export preset id | "save")
local daw = dofile (arg[1])
daw.step (function ()
	daw.open_session (arg[2])
	local format = arg[3]
	local insert = daw.velmora ()
	daw.pause (0.3)
	daw.report_latency (insert)
	daw.report_values (insert, format)
	if arg[4] == "save" then
		daw.save ()
	else
		daw.export (arg[4], arg[5])
	end
end)
