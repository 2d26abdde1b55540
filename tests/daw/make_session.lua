-- A new session at the given rate with a stereo source track (recording it for the given
-- seconds), Velmora in the given format on it with the given settings, saved.
-- Arguments: library folder rate seconds format setting...
local daw = dofile (arg[1])
daw.step (function ()
	daw.new_session (arg[2], tonumber (arg[3]))
	local track = daw.record_source (tonumber (arg[4]))
	local format = arg[5]
	local insert = daw.add_velmora (track, format)
	daw.apply (insert, format, { table.unpack (arg, 6) })
	daw.pause (0.3) -- a few engine cycles, so the plug-in has run with its settings
	daw.report_latency (insert)
	daw.report_values (insert, format)
	daw.save ()
end)
