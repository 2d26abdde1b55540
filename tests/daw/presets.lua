-- A new session with Velmora in the given format: lists the presets Ardour offers and, when one
-- is named, loads it through Ardour, reports the values and saves the session.
-- Arguments: library folder rate format [preset]
local daw = dofile (arg[1])
daw.step (function ()
	daw.new_session (arg[2], tonumber (arg[3]))
	local format = arg[4]
	local insert = daw.add_velmora (daw.record_source (0), format)
	daw.report_presets (insert)
	if arg[5] then
		daw.load_preset (insert, arg[5])
		daw.pause (0.5) -- the plug-in announces its new values from its own thread
		daw.report_values (insert, format)
		daw.save ()
	end
end)
